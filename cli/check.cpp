/*
 * Builds the list of problems a line set holds that calculations would refuse or that look
 * inconsistent. FiniteCheck is a visitor handed to the model's visit functions, which call its
 * num, array, nested and records members for each field; it reports every floating-point value
 * that is NaN or infinite. checkLineSet runs it over each line and span, then adds range checks,
 * the engine's span input problems, gaps in the measurement slots and conductors absent from the
 * catalogue. A set per span records the fields already reported, so the engine's text for the same
 * field is left out.
 */
#include "cli/check.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/input_ranges.h"
#include "model/format.h"
#include "model/record_fields.h"

namespace cli {
namespace {

// Collects the names of fields that hold NaN or infinity. The path of the field is kept as
// names and slots and said only for a field reported: a network has tens of thousands of
// spans.
struct FiniteCheck {
    // The caller's message list; messages are appended to it.
    std::vector<std::string>& bad;
    std::string prefix;                                  // of every message: the line, or the line and span
    std::set<std::string>* fields = nullptr;             // the fields reported, with their path
    std::vector<std::pair<const char*, int>> path = {};  // nested records: name and slot (-1: none)
    // Builds the dotted path from the nested records; e.g. path ("A", 2), ("B", -1) and field "x"
    // give "A[2].B.x".
    void report(const std::string& field) {
        std::string full;
        for (const auto& [name, slot] : path)
            full += std::string(name) + (slot >= 0 ? "[" + std::to_string(slot) + "]" : std::string()) + ".";
        full += field;
        bad.push_back(prefix + full + " is not a finite number");
        if (fields) fields->insert(full);
    }
    // Strings and raw bytes cannot be non-finite, so they are visited without a check.
    void str(const char*, const std::string&, int) {}
    template <class T>
    void num(const char* name, T x) {
        // Integer fields are skipped at compile time.
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(x)) report(name);
    }
    template <std::size_t N>
    void raw(const char*, const std::array<std::uint8_t, N>&) {}
    template <class T, int Lo, int Hi>
    void array(const char* name, const model::Arr<T, Lo, Hi>& a) {
        for (int i = Lo; i <= Hi; ++i)
            if constexpr (std::is_floating_point_v<T>)
                if (!std::isfinite(a[i])) report(std::string(name) + "[" + std::to_string(i) + "]");
    }
    template <class T, class F>
    void nested(const char* name, const T& rec, F&& fn) {
        path.emplace_back(name, -1);
        fn(rec);
        path.pop_back();
    }
    template <class T, int Lo, int Hi, class F>
    void records(const char* name, const model::Arr<T, Lo, Hi>& a, F&& fn) {
        // One path entry is pushed per array and its slot is updated for each element, so the path
        // always names the current element.
        path.emplace_back(name, Lo);
        for (int i = Lo; i <= Hi; ++i) {
            path.back().second = i;
            fn(a[i]);
        }
        path.pop_back();
    }
};

// A value outside lo..hi is reported and its field recorded, so the engine's message on the same
// field is not added later.
void range(std::vector<std::string>& out, const std::string& where, const std::string& field, long v, long lo, long hi,
           std::set<std::string>& fields) {
    if (v < lo || v > hi) {
        out.push_back(where + field + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                      std::to_string(hi));
        fields.insert(field);
    }
}

}  // namespace

std::vector<std::string> checkLineSet(const model::LineSet& set, const catalogs::ConductorCatalog* cat) {
    std::vector<std::string> out;
    for (int li = 1; li <= set.LineCount; ++li) {
        const auto& l = set.line(li);
        std::string lw = "line " + std::to_string(li) + ": ";
        // UIndex is checked only against its upper bound.
        if (l.UIndex > 7)
            out.push_back(lw + "UIndex " + std::to_string(l.UIndex) + " is outside 0..7 (it is shown as 6 kV)");
        // Header and tail fields of the line are checked without a field set, since no later check
        // filters on them.
        FiniteCheck fc{out, lw};
        model::visitLineHeader(fc, l);
        model::visitLineTail(fc, l);
        for (int si = 1; si <= l.SpanCount; ++si) {
            const auto& s = l.Spans[std::size_t(si)];
            std::string w = "line " + std::to_string(li) + ", span " + std::to_string(si) + ": ";
            // A fresh set for each span collects the fields reported so far for that span.
            std::set<std::string> reported;
            FiniteCheck sc{out, w, &reported};
            model::visitSpan(sc, s);
            range(out, w, "Mpr", s.Mpr, 1, model::kMaxMpr, reported);
            range(out, w, "RegG", s.RegG, 1, 7, reported);
            range(out, w, "RegV", s.RegV, 1, 7, reported);
            range(out, w, "TM", s.TM, 0, 3, reported);
            range(out, w, "Tzv", s.Tzv, 0, 3, reported);
            range(out, w, "RU", s.RU, 0, 3, reported);
            // Only the PrepCount entries in use are checked.
            for (int k = 1; k <= s.PrepCount; ++k)
                range(out, w, "Prep[" + std::to_string(k) + "].TPrp", s.Prep[k].TPrp, 0, 12, reported);
            // A zero or negative length is reported here and marked, so the engine's message on
            // Lpr is left out.
            if (s.Lpr <= 0) {
                out.push_back(w + "Lpr " + model::fmt("%g", double(s.Lpr)) + " is not a positive span length");
                reported.insert("Lpr");
            }
            // What a calculation would refuse, said as the window says it; a field already
            // reported above is not said twice.
            for (const auto& p : engine::spanInputProblems(s, engine::kAllInputs))
                if (!reported.count(p.field)) out.push_back(engine::spanProblemText(s, li, si, p));
            // Measurement slots 1..10 must be filled from the front; a slot counts as used when
            // its DateTime exceeds 0.001, and only the first used slot after an empty one is
            // reported, e.g. used, empty, used reports measurement 3.
            bool gap = false;
            for (int k = 1; k <= 10; ++k) {
                bool used = s.Zam[k].DateTime > 0.001;
                if (!used)
                    gap = true;
                else if (gap) {
                    out.push_back(w + "measurement " + std::to_string(k) + " follows an empty slot");
                    break;
                }
            }
            // Skipped without a catalogue or for a span with no mark; a match needs the mark, both
            // nominal sections and both diameters to be equal.
            if (cat && !s.Pr.Mark.empty()) {
                bool found = false;
                for (int j = 1; j <= cat->CatCount && !found; ++j) {
                    const auto& e = cat->Cat[j];
                    found = e.Mark == s.Pr.Mark && e.SAlNom == s.Pr.SAlNom && e.SStNom == s.Pr.SStNom &&
                            e.D == s.Pr.D && e.DSt == s.Pr.DSt;
                }
                if (!found)
                    out.push_back(w + "conductor " + s.Pr.Mark +
                                  model::fmt(" %g/%g", double(s.Pr.SAlNom), double(s.Pr.SStNom)) +
                                  " is not in the conductor catalogue; its stored data are used");
            }
        }
    }
    return out;
}

}  // namespace cli
