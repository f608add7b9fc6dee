// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "device/file_side.h"

// A machine that saves an entry ahead, as the web page's does: at once, when
// the name is in, and the save the game makes after the chart then writes
// nothing, as the chart holds the entry already.
template <class Base>
class SavesAhead : public Base {
  public:
    using Base::Base;

    void saveAhead(const std::string&, const std::function<void()>& save) override {
        save();
        ahead_ = true;
    }
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override {
        made_ = std::exchange(ahead_, false);
        return Base::holdFile(name, patience, endingAsked);
    }
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override {
        if (!made_) Base::writeFile(name, newName, bytes);
    }

  private:
    bool ahead_ = false;
    bool made_ = false;
};
