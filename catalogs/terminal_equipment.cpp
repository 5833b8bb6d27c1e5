/*
 * Maps the groups of the terminal equipment window onto a line's end records and matches those
 * records to catalogue entries. busOf and slotOf choose the record of end 1 or 2 for a group,
 * matchBus and matchKO find the catalogue row that record came from, and clearAllKO empties the
 * names that tie a line's ends to the catalogues.
 */
#include "catalogs/terminal_equipment.h"

namespace catalogs {

int koTypeOf(KOGroup g) {
    switch (g) {
        case KOGroup::Switch:
            return model::KOSwitch;
        case KOGroup::Disconnector:
            return model::KODisconnector;
        case KOGroup::Minelayer:
            return model::KOMinelayer;
        case KOGroup::Transformer:
            return model::KOTransformer;
        default:
            // Bus and Busbar have no equipment type, hence -1.
            return -1;
    }
}

model::TyConductor& busOf(model::TyLine& l, KOGroup g, int end) {
    if (g == KOGroup::Bus) return end == 1 ? l.Bus1 : l.Bus2;
    // Busbar uses Bus3 and Bus4; for both groups, any end other than 1 selects end 2.
    return end == 1 ? l.Bus3 : l.Bus4;
}

model::TyKO& slotOf(model::TyLine& l, KOGroup g, int end) {
    switch (g) {
        case KOGroup::Switch:
            return end == 1 ? l.Switch1 : l.Switch2;
        case KOGroup::Disconnector:
            return end == 1 ? l.Disconnector1 : l.Disconnector2;
        case KOGroup::Minelayer:
            return end == 1 ? l.Minelayer1 : l.Minelayer2;
        default:
            // Transformer lands here, and so do Bus and Busbar, which get the transformer slots.
            return end == 1 ? l.Transformer1 : l.Transformer2;
    }
}

int matchBus(const ConductorCatalog& cat, const model::TyConductor& bus) {
    // The whole list text is compared, so when several entries share it the first one is returned.
    const std::string text = ConductorListText(bus);
    for (int j = 1; j <= cat.CatCount; ++j)
        if (ConductorListText(cat.Cat[j]) == text) return j;
    return 0;
}

int matchKO(const std::vector<model::TyKO>& cat, const model::TyKO& slot) {
    for (std::size_t k = 0; k < cat.size(); ++k)
        if (cat[k].FullName == slot.FullName && cat[k].KOType == slot.KOType) return int(k);
    return -1;
}

std::string koChooserText(const model::TyKO& k) { return std::to_string(k.Inom) + " " + k.FullName; }

void clearAllKO(model::TyLine& l) {
    for (model::TyConductor* b : {&l.Bus1, &l.Bus2, &l.Bus3, &l.Bus4}) b->Mark.clear();
    for (model::TyKO* k : {&l.Switch1, &l.Switch2, &l.Disconnector1, &l.Disconnector2, &l.Minelayer1, &l.Minelayer2,
                           &l.Transformer1, &l.Transformer2})
        k->FullName.clear();
}

}  // namespace catalogs
