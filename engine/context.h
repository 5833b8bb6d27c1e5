#pragma once
// What a span calculation needs besides the line set: the reference tables in force, the
// configured long-term temperature and the measurement method chosen in the window.
#include "catalogs/clearance_catalog.h"
#include "model/config.h"

namespace engine {

struct CalcContext {
    const catalogs::ClearanceTables* clearances = nullptr;
    float TDop = model::kDefaultTDop;  // permissible long-term conductor temperature, °C
    bool twoPointMethod = false;       // "По двум замерам"

    const catalogs::ClearanceTables& tables() const;
};

}  // namespace engine
