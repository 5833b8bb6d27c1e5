/*
 * Writes down once, as templates, the field order of each record: every visit function calls the
 * visitor once per field in on-disk sequence. The byte reader and writer and the JSON dump pass
 * their own visitor, so a field added, moved or removed here changes all of them together. Strings
 * carry their capacity, sub-records go through nested or records with a callback that visits them,
 * and the line is split into a header and a tail so its spans can be handled between the two.
 */
#pragma once
// The one list of every record's fields in their on-disk order. Reading, writing and the
// JSON dump all walk these lists, so the order is written down once.
//
// A visitor provides: str(name, text, capacity), num(name, value) for u8/i32/f32/f64,
// raw(name, byte array), array(name, Arr) of numbers, and
// nested(name, record, fn) / records(name, Arr of records, fn) for sub-records.
#include "model/records.h"

namespace model {

template <class V, class C>
void visitConductor(V& v, C& c) {
    // The capacity given with each string is what the byte visitors read and write.
    v.str("Mark", c.Mark, kMarkLen);
    v.num("SAlNom", c.SAlNom);
    v.num("SStNom", c.SStNom);
    v.num("D", c.D);
    v.num("DSt", c.DSt);
    v.num("R20", c.R20);
    v.num("AlfaR", c.AlfaR);
    v.num("MAl", c.MAl);
    v.num("MSt", c.MSt);
    v.num("TMax", c.TMax);
}

template <class V, class K>
void visitKO(V& v, K& k) {
    v.str("Mark", k.Mark, kKOMarkLen);
    v.str("FullName", k.FullName, kKOFullNameLen);
    v.num("Inom", k.Inom);
    v.num("Unom", k.Unom);
    v.array("DDTN", k.DDTN);
    v.array("ADTN", k.ADTN);
    v.num("KOType", k.KOType);
}

template <class V, class P>
void visitPrep(V& v, P& p) {
    v.num("Lprep", p.Lprep);
    v.num("Hprep", p.Hprep);
    v.num("GabPrep", p.GabPrep);
    v.num("HseaPrep", p.HseaPrep);
    v.num("GabZem", p.GabZem);
    v.num("TPrp", p.TPrp);
}

template <class V, class Z>
void visitZam(V& v, Z& z) {
    v.num("Tzv", z.Tzv);
    v.num("DateTime", z.DateTime);
    v.num("Sag", z.Sag);
    v.num("Reserved16", z.Reserved16);
    v.num("Reserved20", z.Reserved20);
    v.num("Hmid", z.Hmid);
    v.num("I", z.I);
    v.num("Tpr", z.Tpr);
    v.num("Ta", z.Ta);
    v.num("Vw", z.Vw);
    v.num("Alfw", z.Alfw);
}

template <class V, class P>
void visitZemPoint(V& v, P& p) {
    v.num("H", p.H);
    v.num("X", p.X);
}

template <class V, class S>
void visitSpan(V& v, S& s) {
    v.str("Nop1", s.Nop1, kNopLen);
    v.str("Nop2", s.Nop2, kNopLen);
    v.str("Comm", s.Comm, kCommLen);
    v.num("Mpr", s.Mpr);
    // The span's conductor is laid out inline with the same field list as a catalogue entry.
    v.nested("Pr", s.Pr, [&](auto& c) { visitConductor(v, c); });
    v.num("Si", s.Si);
    v.num("Tv", s.Tv);
    v.num("V", s.V);
    v.num("Bg", s.Bg);
    v.num("Reserved200", s.Reserved200);
    v.array("ReservedT", s.ReservedT);
    v.num("RegG", s.RegG);
    v.num("RegV", s.RegV);
    v.raw("Reserved228", s.Reserved228);
    v.array("AprNop", s.AprNop);
    v.array("AprL", s.AprL);
    v.array("AprH", s.AprH);
    // Every Prep slot is visited whether or not it falls within PrepCount, so the image size does
    // not depend on how many obstacles are in use.
    v.records("Prep", s.Prep, [&](auto& p) { visitPrep(v, p); });
    v.num("PrepCount", s.PrepCount);
    v.records("Zem", s.Zem, [&](auto& p) { visitZemPoint(v, p); });
    v.num("Lpr", s.Lpr);
    v.num("Dh", s.Dh);
    v.num("Lapr", s.Lapr);
    v.num("H1", s.H1);
    v.num("H2", s.H2);
    v.num("Hpr1", s.Hpr1);
    v.num("Hpr2", s.Hpr2);
    v.num("AngP", s.AngP);
    v.num("Fi", s.Fi);
    v.num("Frz", s.Frz);
    v.num("Hsea1", s.Hsea1);
    v.num("Hsea2", s.Hsea2);
    v.num("HseaMid", s.HseaMid);
    v.num("Reserved860", s.Reserved860);
    v.num("Tvv", s.Tvv);
    v.num("Vv", s.Vv);
    v.num("Alfv", s.Alfv);
    v.num("Iv", s.Iv);
    v.num("Bgv", s.Bgv);
    v.num("Gamma", s.Gamma);
    v.num("Tzv", s.Tzv);
    v.num("TM", s.TM);
    v.num("RU", s.RU);
    // All measurement slots are visited, used or not, for the same reason.
    v.records("Zam", s.Zam, [&](auto& z) { visitZam(v, z); });
    v.array("Reserved1380", s.Reserved1380);
    v.array("ZamGab", s.ZamGab);
    v.array("ZamL", s.ZamL);
    v.array("ZamHsea", s.ZamHsea);
    v.num("UseSea", s.UseSea);
}

template <class V, class L>
void visitLineHeader(V& v, L& l) {
    v.str("NameFrom", l.NameFrom, kNameLen);
    v.str("NameTo", l.NameTo, kNameLen);
    v.num("LineNo", l.LineNo);
    v.num("Reserved56", l.Reserved56);
    v.num("Reserved60", l.Reserved60);
    v.num("UIndex", l.UIndex);
    v.num("CableDDTN", l.CableDDTN);
    v.num("CableADTN", l.CableADTN);
    // The header stops at SpanCount; the spans come next on disk and are handled by the caller,
    // not here.
    v.num("SpanCount", l.SpanCount);
}

template <class V, class L>
void visitLineTail(V& v, L& l) {
    // One callback serves all eight equipment items, since each has the same TyKO layout.
    auto ko = [&](auto& k) { visitKO(v, k); };
    v.nested("Switch1", l.Switch1, ko);
    v.nested("Switch2", l.Switch2, ko);
    v.nested("Disconnector1", l.Disconnector1, ko);
    v.nested("Disconnector2", l.Disconnector2, ko);
    v.nested("Minelayer1", l.Minelayer1, ko);
    v.nested("Minelayer2", l.Minelayer2, ko);
    v.nested("Transformer1", l.Transformer1, ko);
    v.nested("Transformer2", l.Transformer2, ko);
    // The four buses share the conductor field list.
    auto bus = [&](auto& c) { visitConductor(v, c); };
    v.nested("Bus1", l.Bus1, bus);
    v.nested("Bus2", l.Bus2, bus);
    v.nested("Bus3", l.Bus3, bus);
    v.nested("Bus4", l.Bus4, bus);
    v.num("CountWireInBus1", l.CountWireInBus1);
    v.num("CountWireInBus2", l.CountWireInBus2);
    v.num("CountWireInBus3", l.CountWireInBus3);
    v.num("CountWireInBus4", l.CountWireInBus4);
}

}  // namespace model
