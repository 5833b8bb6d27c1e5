// The span commands and the studies of the application layer on the demo network.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/file_commands.h"
#include "app/span_commands.h"
#include "built_files.h"
#include "engine/error.h"
#include "engine/measurements.h"
#include "model/files.h"
#include "model/text.h"
#include "scripted_asker.h"
#include "test_util.h"

namespace fs = std::filesystem;
using app::Answer;
using testutil::demoFile;

namespace {

// The demo network opened as the window opens it, line 1 current.
struct Env {
    // `data` holds the catalogues and the folder file, and `lines` holds the line files. Both are
    // declared before `s`, which reads `data.path`.
    testutil::TempDir data, lines;
    app::Session s{data.path, data.path};
    testutil::ScriptedAsker asker;
    // The folder file must be written by `seedDataFolder` before `loadConfig` reads it.
    // `checkLineFolder` then opens the line folder it names, asking `asker` whenever a question is
    // needed.
    Env() {
        fs::copy_file(demoFile(), lines.path / "demo.ksr");
        testutil::seedDataFolder(data.path, lines.path);
        s.loadConfig();
        s.loadCatalogues();
        app::checkLineFolder(s, asker);
    }
    const model::TyLine& line() const { return s.set.line(1); }
    const model::TySpan& span(int k) const { return line().Spans[std::size_t(k)]; }
    // Edits go through the session with the label "test", so they count as unsaved changes.
    void change(int k, const std::function<void(model::TySpan&)>& edit) { s.editSpan("test", 1, k, edit); }
};

// Progress that asks to stop once `after` steps were reported.
class StopAfter : public engine::Progress {
public:
    // With `after` = 0 this reports cancelled even before any step.
    explicit StopAfter(int after) : after_(after) {}
    void setProgress(int done, int) override { done_ = done; }
    bool cancelled() override { return done_ >= after_; }

private:
    int after_, done_ = 0;
};

// A worker whose user presses cancel after `after` steps.
class CancellingWorker : public app::Worker {
public:
    explicit CancellingWorker(int after) : after_(after) {}
    // Returns false when the work ended while the progress still reported cancelled.
    bool run(const std::function<void(engine::Progress&)>& work) override {
        StopAfter p(after_);
        work(p);
        return !p.cancelled();
    }

private:
    int after_;
};

// Returns the file's raw bytes as a string, with no change of encoding.
std::string fileText(const fs::path& p) {
    const auto b = model::readWholeFile(p);
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(SpanCommands, BufferPastesOnlyWhatWasCopied) {
    Env e;
    app::SpanBuffer buffer;
    e.s.setCurrentSpan(5);
    const model::TySpan before = e.span(5);
    // With nothing copied, paste returns false and the session stays unchanged.
    EXPECT_FALSE(buffer.paste(e.s));  // nothing copied: the span stays whole
    EXPECT_EQ(e.span(5), before);
    EXPECT_FALSE(e.s.hasUnsavedChanges());

    e.s.setCurrentSpan(3);
    EXPECT_TRUE(buffer.copy(e.s));
    // Span 3 is renamed after the copy. The later paste shows that the buffer kept the span as it
    // was at copy time.
    e.change(3, [](model::TySpan& sp) { sp.Nop1 = "999"; });  // the buffer holds the span as it was copied
    e.s.setCurrentSpan(5);
    EXPECT_TRUE(buffer.paste(e.s));
    model::TySpan expected = e.span(3);
    // Span 3 now reads "999", so the expected span gets back the name "43" that it had when it was
    // copied.
    expected.Nop1 = "43";
    EXPECT_EQ(e.span(5), expected);
    EXPECT_EQ(e.span(5).Comm, e.span(3).Comm);
    EXPECT_TRUE(e.s.hasUnsavedChanges());
}

TEST(SpanCommands, SpanListCommandsAskAndKeepTheLastSpan) {
    Env e;
    e.s.setCurrentSpan(4);
    app::insertSpan(e.s);
    EXPECT_EQ(e.line().SpanCount, 13);
    EXPECT_EQ(e.s.set.CurSpan[1], 4);
    EXPECT_EQ(e.span(5).Nop1, "44");
    // Adding a span makes the new last span (14) current.
    app::addSpan(e.s);
    EXPECT_EQ(e.s.set.CurSpan[1], 14);
    // Cancel refuses the deletion: it returns false, the count stays at 14, and the delete
    // question was still asked.
    e.asker.answers = {Answer::Cancel};
    EXPECT_FALSE(app::deleteSpan(e.s, e.asker));
    EXPECT_EQ(e.line().SpanCount, 14);
    EXPECT_EQ(e.asker.asked.back(), app::kDeleteItemQuestion);
    // Deletes with Yes until one span is left. Then a further Yes still leaves one span.
    while (e.line().SpanCount > 1) {
        e.asker.answers = {Answer::Yes};
        ASSERT_TRUE(app::deleteSpan(e.s, e.asker));
    }
    e.asker.answers = {Answer::Yes};
    app::deleteSpan(e.s, e.asker);
    EXPECT_EQ(e.line().SpanCount, 1);
}

TEST(SpanCommands, StressRefreshThatFailsLeavesTheSpanAsItWas) {
    Env e;
    e.s.setCurrentSpan(2);
    // The marker Si = 1 shows that the first refresh wrote a new stress.
    e.change(2, [](model::TySpan& sp) { sp.Si = 1; });
    EXPECT_TRUE(app::refreshSpanStress(e.s, 1));
    EXPECT_GT(e.span(2).Si, 1.5f);
    // A wind direction the heat balance cannot use: the refresh fails and changes nothing.
    e.change(2, [](model::TySpan& sp) { sp.Zam[1].Alfw = sp.Zam[2].Alfw = std::nanf(""); });
    const model::TySpan before = e.span(2);
    EXPECT_FALSE(app::refreshSpanStress(e.s, 1));
    EXPECT_EQ(e.span(2).Si, before.Si);
    EXPECT_EQ(e.span(2).Zam[1].Sag, before.Zam[1].Sag);
    EXPECT_EQ(e.span(2).Zem, before.Zem);  // the profile points added for it are gone
}

TEST(SpanCommands, MeasurementEditRecomputesItsSag) {
    Env e;
    e.s.setCurrentSpan(2);
    app::editMeasurement(e.s, 2, model::ZamField::Hmid, 9.5f);
    EXPECT_EQ(e.span(2).Zam[2].Hmid, 9.5f);
    // The sag of measurement 2 is recomputed from the new mid-span height and must equal the
    // engine's own figure.
    EXPECT_FLOAT_EQ(e.span(2).Zam[2].Sag, float(engine::measuredSagAt(e.span(2), 2)));
    // `HseaMid` is one value for the whole span, so editing it through measurement 1 lands on the
    // span itself.
    app::editMeasurement(e.s, 1, model::ZamField::HseaMid, 150);
    EXPECT_EQ(e.span(2).HseaMid, 150);
}

TEST(SpanCommands, FullCalculationKeepsTheSpansFinishedBeforeACancel) {
    Env e;
    // Si = 0.5 marks every span that has not been recalculated.
    for (int k = 1; k <= 12; ++k) e.change(k, [](model::TySpan& sp) { sp.Si = 0.5f; });
    CancellingWorker stopAtOnce(0);
    // A cancel before the first step leaves all 12 spans untouched.
    auto r = app::fullCalculation(e.s, stopAtOnce, 1);
    EXPECT_TRUE(r.cancelled);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(e.span(k).Si, 0.5f) << k;

    CancellingWorker stopAfterFive(5);
    // A stop after five steps keeps exactly the five spans finished before it.
    r = app::fullCalculation(e.s, stopAfterFive, 1);
    EXPECT_TRUE(r.cancelled);
    int changed = 0;
    for (int k = 1; k <= 12; ++k) changed += e.span(k).Si != 0.5f;
    EXPECT_EQ(changed, 5);

    app::InPlaceWorker worker;
    r = app::fullCalculation(e.s, worker);
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(r.messages.empty());
    for (int k = 1; k <= 12; ++k) {
        EXPECT_NE(e.span(k).Si, 0.5f) << k;
        // After a full run every span carries the design air temperature of 25 °С.
        EXPECT_EQ(e.span(k).Tv, 25) << k;
    }
}

TEST(SpanCommands, SeriesFileIsTheTableReturned) {
    Env e;
    app::InPlaceWorker worker;
    const fs::path file = e.data.path / "111.txt";
    // The grid of 3 × 2 × 3 values gives 18 rows, and the file holds exactly the returned bytes.
    const auto r = app::calculationSeries(e.s, engine::SeriesSettings{3, 2, 3, 10, 2, 100}, file, worker);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.rows, 18);
    EXPECT_EQ(fileText(file), r.bytes);
    // CP1251 with CR LF, the closing line last.
    EXPECT_EQ(r.bytes.substr(0, 68), std::string(66, '-') + "\r\n");
    EXPECT_NE(r.bytes.find(model::utf8ToCp1251("|   Tв    |")), std::string::npos);
    EXPECT_EQ(r.bytes.substr(r.bytes.size() - 68), std::string(66, '-') + "\r\n");
}

TEST(SpanCommands, CancelledSeriesFileHoldsTheRowsSoFar) {
    Env e;
    CancellingWorker stop(2);
    const fs::path file = e.data.path / "111.txt";
    // A grid of 100 × 100 × 100 values cannot finish before the stop after two steps, so exactly
    // two chunks of rows are written.
    const auto r = app::calculationSeries(e.s, engine::SeriesSettings{100, 100, 100, 0.5f, 0.2f, 10}, file, stop, 1);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.rows, 2 * engine::kStudyChunkRows);
    const std::string text = fileText(file);
    EXPECT_EQ(text, r.bytes);
    // Three lines come before the rows, and no closing line comes after them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 2 * engine::kStudyChunkRows);
    // The file ends with a table row, not with dashes.
    EXPECT_EQ(text.substr(text.size() - 3), "|\r\n");  // no closing line
}

TEST(SpanCommands, RefusedStudyLeavesTheFileAsItWas) {
    Env e;
    app::InPlaceWorker worker;
    const fs::path file = e.data.path / "111.txt";
    testutil::writeBytes(file, {'o', 'l', 'd'});
    // A NaN `Alfv` on span 1 makes both studies refuse with one error naming the field.
    e.change(1, [](model::TySpan& sp) { sp.Alfv = std::nanf(""); });
    for (const auto& r :
         {app::calculationSeries(e.s, engine::SeriesSettings{}, file, worker), app::latitudeSweep(e.s, file, worker)}) {
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, app::MessageKind::Error);
        EXPECT_NE(r.messages[0].text.find("Alfv"), std::string::npos) << r.messages[0].text;
        EXPECT_TRUE(r.bytes.empty());
    }
    // A refused study leaves the old file's bytes in place.
    EXPECT_EQ(fileText(file), "old");
    e.change(1, [](model::TySpan& sp) { sp.Alfv = 90; });
    // A path inside a missing folder gives one message naming that folder, and no bytes.
    const auto unwritable = app::latitudeSweep(e.s, e.data.path / "missing" / "111.txt", worker);
    ASSERT_EQ(unwritable.messages.size(), 1u);
    EXPECT_NE(unwritable.messages[0].text.find("missing"), std::string::npos) << unwritable.messages[0].text;
    EXPECT_TRUE(unwritable.bytes.empty());
}

TEST(SpanCommands, SweepLeavesLatitudeAndOrientation) {
    Env e;
    app::InPlaceWorker worker;
    e.change(1, [](model::TySpan& sp) {
        sp.Fi = 57;
        sp.AngP = 33;
    });
    // Saving first means any unsaved change seen after the sweep would come from the sweep itself.
    ASSERT_TRUE(app::save(e.s, e.asker));
    const auto r = app::latitudeSweep(e.s, e.data.path / "111.txt", worker);
    // The sweep makes 361 rows, and afterwards span 1 still holds its latitude of 57 and
    // orientation of 33.
    EXPECT_EQ(r.rows, 361);
    EXPECT_EQ(e.span(1).Fi, 57);
    EXPECT_EQ(e.span(1).AngP, 33);
    EXPECT_FALSE(e.s.hasUnsavedChanges());
}
