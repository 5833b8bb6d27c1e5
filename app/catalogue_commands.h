#pragma once
// The commands of the catalogue window: edits of the conductor catalogue, the clearance
// tables and the terminal equipment catalogue in memory (each a command of the history), their
// saving, and the exchange file of the conductor catalogue.
#include <functional>
#include <optional>
#include <string>

#include "app/asker.h"
#include "app/session.h"

namespace app {

inline constexpr const char* kConductorExchangeFile = "glld_temp.txt";

// Edits of a catalogue in memory, named "Изменение каталога проводов: <what>" and so on.
// The edit may throw to refuse a value: nothing changes then.
bool editConductorCatalogue(Session& s, const std::string& what,
                            const std::function<void(catalogs::ConductorCatalog&)>& edit);
bool editClearanceTables(Session& s, const std::string& what,
                         const std::function<void(catalogs::ClearanceTables&)>& edit);
bool editEquipmentCatalogue(Session& s, const std::string& what,
                            const std::function<void(std::vector<model::TyKO>&)>& edit);

// "Сохранить" of the conductor and clearance pages: the conductor catalogue (the pending
// import instead when one is given, which then becomes the catalogue) and the clearance tables
// of the edition in force are written. Entries without a type are dropped, and said. False,
// after saying why, when a file cannot be written.
bool saveConductorCatalogue(Session& s, Asker& asker, const catalogs::ConductorCatalog* pendingImport = nullptr);
// "Сохранить" of the equipment page; entries without a full name are dropped, and said.
bool saveEquipmentCatalogue(Session& s, Asker& asker);

// "Экспорт в glld.txt": every stored value of shown, exactly.
bool exportConductorExchange(const Session& s, Asker& asker, const catalogs::ConductorCatalog& shown);
// "Импорт из glld.txt": the catalogue the exchange file makes of the one in force; asks
// before one that would cut off conductors the open network uses. None when refused.
std::optional<catalogs::ConductorCatalog> readConductorExchange(const Session& s, Asker& asker);

}  // namespace app
