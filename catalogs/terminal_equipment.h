#pragma once
// The terminal equipment of a line's two ends and how it is matched to the catalogues.
#include <string>

#include "catalogs/catalogues.h"

namespace catalogs {

// The six groups of the terminal equipment window.
enum class KOGroup { Bus, Busbar, Switch, Disconnector, Minelayer, Transformer };
inline bool isBusGroup(KOGroup g) { return g == KOGroup::Bus || g == KOGroup::Busbar; }
// KOType of an equipment group.
int koTypeOf(KOGroup g);

// The record of end 1 or 2 of a group.
model::TyConductor& busOf(model::TyLine& l, KOGroup g, int end);
model::TyKO& slotOf(model::TyLine& l, KOGroup g, int end);

// Catalogue entry (1-based) whose list text equals the bus's, 0 when none.
int matchBus(const ConductorCatalog& cat, const model::TyConductor& bus);
// Catalogue index whose full name and kind equal the slot's, -1 when none.
int matchKO(const std::vector<model::TyKO>& cat, const model::TyKO& slot);
// The chooser text of an item: its rated current, a blank, its full name.
std::string koChooserText(const model::TyKO& k);

// "Очистить всё КО": the bus marks and the equipment names become empty; the rest stays.
void clearAllKO(model::TyLine& l);

}  // namespace catalogs
