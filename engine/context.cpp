/*
 * Gives checked access to the clearance tables a calculation context points at.
 */
#include "engine/context.h"

#include "engine/error.h"

namespace engine {

const catalogs::ClearanceTables& CalcContext::tables() const {
    if (!clearances) throw EngineError("no clearance tables are loaded");
    return *clearances;
}

}  // namespace engine
