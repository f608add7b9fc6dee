#pragma once

// Neither returns: each ends in a new game (NewGame) or the end of the program.
[[noreturn]] void dogEnding();
[[noreturn]] void completionEnding();
