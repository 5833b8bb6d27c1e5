#pragma once
// What a span calculation needs besides the line set: the reference tables in force, the
// configured long-term temperature and the measurement method chosen in the window.
#include "catalogs/clearance_catalog.h"
#include "model/config.h"

namespace engine {

// How the clearance searches run: computing only the states that can change their answer
// (Fast), every state of their literal steps (Literal), or both, with a SearchMismatch where
// they differ (Checked; the tests and the fuzz target of the calculations run it).
enum class SearchMode { Fast, Literal, Checked };

struct CalcContext {
    const catalogs::ClearanceTables* clearances = nullptr;
    float TDop = model::kDefaultTDop;  // permissible long-term conductor temperature, °C
    bool twoPointMethod = false;       // "По двум замерам"
    SearchMode searches = SearchMode::Fast;

    const catalogs::ClearanceTables& tables() const;
};

}  // namespace engine
