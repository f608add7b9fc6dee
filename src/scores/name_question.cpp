#include "device/console.h"
#include "game/failure.h"
#include "game/state.h"
#include "scores/chart_format.h"
#include "scores/high_scores.h"

void enterHighScore() {
    HighScoreTable& table = state.highScores;
    std::size_t rank = 0;
    while (rank < 3 && table[rank].score >= state.totalScore) ++rank;
    if (rank == 3) {
        showHighScoreChart();
        return;
    }
    for (std::size_t row = 2; row > rank; --row) table[row] = table[row - 1];
    table[rank].score = state.totalScore;
    table[rank].name = storableName(lineInput("What is your name", true));
    showHighScoreChart();
    runStep(saveHighScores);
}
