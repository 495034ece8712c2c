/*
 * Builds a new test-point table and a text report from the pad table in one of four allocation
 * modes, then swaps the table in. TPA_Allocate picks the mode; the one-per-net modes take a net
 * list, either every net of the pads or the nets read back from an earlier report, and search each
 * net's pads through NetPads. The pad-by-pad modes walk the table and share the PadByPad counters.
 * Progress drives panel 1 of the status bar during each phase, and ReportText collects the CR LF
 * report. The report is written before the board's table is touched.
 */
#include "testpoints/allocation.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "testpoints/new_test_point.h"

#include <array>
#include <cmath>
#include <ctime>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ktv
{

namespace
{

    constexpr std::string_view kNotAccessibleHeading
        = "The following Nets were not accessible from the selected Test Point Surface";
    constexpr std::string_view kWrongSurfaceLine
        = "Unable to Allocate Test Point to Selected Surface : ";
    constexpr std::string_view kSplitFileNotOpened
        = "Split Test Test Point Allocation (TPA) file not opened";
    constexpr std::string_view kNoSplitNets
        = "No Net information was read from the Split Test filename specified";
    constexpr std::string_view kCrLf = "\r\n";

    // Hashes only the text view, so two fields with the same view fall in the same bucket.
    struct FixedText50Hash {
        std::size_t operator()(const FixedText<50>& t) const
        {
            return std::hash<std::string_view> {}(t.view());
        }
    };
    struct FixedText20Hash {
        std::size_t operator()(const FixedText<20>& t) const
        {
            return std::hash<std::string_view> {}(t.view());
        }
    };

    // Progress texts of a phase in panel 1. The panel is repainted only when the text changes, so a
    // phase over many items costs about a hundred repaints, with the same texts shown.
    class Progress
    {
    public:
        explicit Progress(StatusPanel* status)
            : status_(status)
        {
        }
        // A null panel makes every Progress call a no-op; equal texts are dropped so the panel is
        // not repainted needlessly.
        void show(const std::string& text)
        {
            if (status_ && text != last_) {
                status_->showText(text);
                last_ = text;
            }
        }
        // Resetting lastPercent_ to -1 makes the first item of a new phase always show.
        void start(std::string label)
        {
            label_ = std::move(label);
            lastPercent_ = -1;
            show(label_);
        }
        // Item i of n: the label, " : ", i / n × 100 rounded to at least three digits, "%".
        void item(std::size_t i, std::size_t n)
        {
            if (!status_ || n == 0)
                return;
            // Only a change of the rounded whole percent repaints. For n = 200, i = 5 gives 2.5
            // and lround 3; i = 6 gives 3.0, still 3, so nothing is shown. The callers pass i from
            // 0 to n - 1, so the last text shown is below 100 for n > 1.
            const double percent = static_cast<double>(i) / static_cast<double>(n) * 100.0;
            const long rounded = std::lround(percent);
            if (rounded == lastPercent_)
                return;
            lastPercent_ = rounded;
            show(label_ + " : " + formatZeroPadded(percent, 3) + "%");
        }
        // Not rate-limited like item: each different text repaints.
        void itemText(std::string_view text) { show(label_ + " : " + std::string(text)); }
        // The empty text clears the panel at the end of a phase.
        void end() { show(std::string()); }

    private:
        StatusPanel* status_;
        std::string label_;
        std::string last_;
        long lastPercent_ = -1;
    };

    // The report's text, line by line.
    class ReportText
    {
    public:
        void line(std::string_view text = {})
        {
            text_.append(text);
            text_.append(kCrLf);
        }
        // Writes the border, the title, the date and time line, the border again and a blank line,
        // each ending in CR LF.
        void header(std::size_t borderWidth, std::string_view title, const ReportStamp& stamp)
        {
            const std::string border(borderWidth, '*');
            line(border);
            line(title);
            line("Date : " + stamp.date + "  Time : " + stamp.time);
            line(border);
            line();
        }
        // A total: the label padded so that every colon stands in column 39, then the number.
        void total(std::string_view label, std::int64_t value)
        {
            line(padText(label, 38) + ": " + std::to_string(value));
        }
        // Moves the text out, so the builder holds no report text afterwards.
        std::string take() { return std::move(text_); }

    private:
        std::string text_;
    };

    // Locale date and time by strftime %x and %X. localtime_r is the POSIX reentrant form.
    ReportStamp systemStamp()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        std::array<char, 64> date {};
        std::array<char, 64> time {};
        std::strftime(date.data(), date.size(), "%x", &local);
        std::strftime(time.data(), time.size(), "%X", &local);
        return { date.data(), time.data() };
    }

    // A job without a clock falls back to the system's local time.
    ReportStamp stampOf(const AllocationJob& job)
    {
        return job.clock ? job.clock() : systemStamp();
    }

    std::string_view trimmedField(std::string_view field)
    {
        return trimBlanks(field);
    }

    // The pads of each net of the board, in table order, found by the 50-character net field.
    class NetPads
    {
    public:
        // Groups pad indices by net in two passes, like a counting sort. Pads with nets A, B, A
        // give index A→0, B→1, sizes [2, 1], start_ [0, 2, 3] and pads_ [0, 2, 1], so net A's pads
        // are pads_[0..2) = {0, 2} and B's are {1}.
        explicit NetPads(const GrowableTable<PadRecord>& pads)
        {
            const auto records = pads.records();
            std::vector<std::int32_t> netOfPad(records.size());
            index_.reserve(records.size());
            std::vector<std::int32_t> sizes;
            for (std::size_t i = 0; i < records.size(); ++i) {
                const auto [it, added] = index_.try_emplace(
                    records[i].NetName, static_cast<std::int32_t>(sizes.size()));
                if (added)
                    sizes.push_back(0);
                netOfPad[i] = it->second;
                ++sizes[static_cast<std::size_t>(it->second)];
            }
            start_.assign(sizes.size() + 1, 0);
            for (std::size_t n = 0; n < sizes.size(); ++n)
                start_[n + 1] = start_[n] + sizes[n];
            pads_.resize(records.size());
            // next holds each net's write position, starting at its start_ entry. Incrementing it
            // keeps pads of the same net in table order.
            std::vector<std::int32_t> next(start_.begin(), start_.end() - 1);
            for (std::size_t i = 0; i < records.size(); ++i)
                pads_[static_cast<std::size_t>(next[static_cast<std::size_t>(netOfPad[i])]++)]
                    = static_cast<std::int32_t>(i);
        }

        // The board's pads of a net in table order; none for a net the board does not have.
        std::span<const std::int32_t> of(const FixedText<50>& net) const
        {
            const auto it = index_.find(net);
            if (it == index_.end())
                return {};
            const auto n = static_cast<std::size_t>(it->second);
            // start_ has one more entry than there are nets, so start_[n + 1] - start_[n] is
            // always the net's pad count.
            return std::span<const std::int32_t>(pads_).subspan(static_cast<std::size_t>(start_[n]),
                static_cast<std::size_t>(start_[n + 1] - start_[n]));
        }

    private:
        std::unordered_map<FixedText<50>, std::int32_t, FixedText50Hash> index_;
        std::vector<std::int32_t> start_;
        std::vector<std::int32_t> pads_;
    };

    // Only the letters a to z are changed; every other byte, including accented Windows-1252
    // letters, stays as it is.
    std::string upperAscii(std::string_view text)
    {
        std::string s(text);
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    // The counters and report lines of the modes that go pad by pad.
    class PadByPad
    {
    public:
        PadByPad(const AllocationJob& job, AllocationBuild& build)
            : job_(job)
            , build_(build)
        {
        }
        ReportText report;
        std::int64_t eliminated = 0;

        // A candidate pad: a test point on the surface, else a report line by component and pin.
        void place(const PadRecord& pad)
        {
            // A pad gets a test point only when its target access is exactly the chosen surface.
            // Any other access becomes a report line "Component.Pin" with both fields trimmed.
            const LayerCode access = TPA_TargetAccess(pad, job_.options.TPASurface);
            if (access == job_.options.TPASurface) {
                build_.testPoints.append(TP_NewTestPoint(pad, access, job_.properties));
                ++allocated_;
            } else {
                report.line(std::string(kWrongSurfaceLine) + std::string(pad.Component.trimmed())
                    + "." + std::string(pad.Pin.trimmed()));
                ++notAccessible_;
            }
        }
        // Closes the report with a blank line and the four totals, then hands the text to the
        // build. It must come last, because take empties the report.
        void finish(std::string_view totalLabel, std::int64_t total)
        {
            report.line();
            report.total(totalLabel, total);
            report.total("Test Points Eliminated", eliminated);
            report.total("Test Points Not Accessible", notAccessible_);
            report.total("Test Points Allocated", allocated_);
            report.line();
            build_.report = report.take();
        }

    private:
        const AllocationJob& job_;
        AllocationBuild& build_;
        std::int64_t notAccessible_ = 0;
        std::int64_t allocated_ = 0;
    };

} // namespace

// Leaves status null and clock empty, so a job made here shows no progress and stamps its report
// with the system time.
AllocationJob TPA_JobFromBoard()
{
    AllocationJob job;
    job.pads = &gPadTable;
    job.options = gBoardModel.TPA;
    job.properties = gBoardModel.SetASA;
    job.jobPath = gJobPath;
    return job;
}

LayerCode TPA_TargetAccess(const PadRecord& pad, LayerCode surface)
{
    return TP_NewTestPointAccess(pad.Access, surface);
}

bool TPA_IsSinglePinNetEliminated(const PadRecord& pad, const AllocationOptions& options)
{
    // The option counts only when it is exactly 1. The test is a prefix of the net field, not a
    // pin count.
    return options.TPAEliminateSinglePinNets == 1 && pad.NetName.view().starts_with("VORLO_SP");
}

int TPA_EliminationHits(const PadRecord& pad, const AllocationOptions& options)
{
    // One pad can fail several tests. A via (component "VIA" after trimming) on a "VORLO_SP" net,
    // with both options at 1, scores 2. The pad-by-pad modes add these hits to their "Eliminated"
    // total, so that total counts hits, not pads.
    int hits = 0;
    if (options.TPAEliminateMidNetPoints == 1 && pad.MidnetPoint.view() == "M")
        ++hits;
    if (options.TPAEliminateViaPoints == 1 && trimmedField(pad.Component.view()) == "VIA")
        ++hits;
    if (TPA_IsSinglePinNetEliminated(pad, options))
        ++hits;
    if (options.TPAEliminateUndefinedComponents == 1
        && pad.PackageDescription.view().starts_with("GER_PACK"))
        ++hits;
    return hits;
}

bool TPA_IsEligible(const PadRecord& pad, const AllocationOptions& options)
{
    // The cheap status check comes first. The access check runs only for a pad that no elimination
    // test removed.
    return pad.Status != kKeepOutStatus && TPA_EliminationHits(pad, options) == 0
        && TPA_TargetAccess(pad, options.TPASurface) == options.TPASurface;
}

std::filesystem::path TPA_ReportPath(const std::string& jobPath, AllocationMode mode)
{
    // For a job path "dir/board.v2.job" in AllPoints mode, this gives
    // "dir/board_TPA_AllPoints.txt".
    std::string name = paths::beforeFirstDotOfName(jobPath);
    switch (mode) {
    case AllocationMode::OneTestPerNet:
        name += "_TPA_OneTestPerNet";
        break;
    case AllocationMode::SplitTest:
        name += "_TPA_SplitTest";
        break;
    case AllocationMode::AllPoints:
        name += "_TPA_AllPoints";
        break;
    case AllocationMode::DevicesGreater2Pins:
        name += "_TPA_DevicesWithGreater2Pins";
        break;
    }
    return name + ".txt";
}

AllocationNetList TPA_BuildNetList(const AllocationJob& job)
{
    Progress progress(job.status);
    progress.start("Phase 1 : Building List of Nets");
    AllocationNetList nets;
    const auto pads = job.pads->records();
    std::unordered_set<FixedText<50>, FixedText50Hash> seen;
    seen.reserve(pads.size());
    for (std::size_t i = 0; i < pads.size(); ++i) {
        // insert reports whether the name was new, so each net is appended once, at its first pad.
        if (seen.insert(pads[i].NetName).second)
            nets.push_back(pads[i].NetName);
        progress.item(i, pads.size());
    }
    progress.end();
    return nets;
}

bool TPA_ReadSplitTestNets(const std::string& path, AllocationNetList& nets, StatusPanel* status)
{
    Progress progress(status);
    progress.start("Phase 1 : Reading List of Nets from file");
    const auto fail = [&] {
        showMessage(std::string(kSplitFileNotOpened), MsgButtons::OK, MsgIcon::Information);
        progress.end();
        return false;
    };
    // An empty path is treated like a file that could not be opened, and nothing is read.
    const std::optional<std::string> text = path.empty() ? std::nullopt : readWholeFile(path);
    if (!text)
        return fail();

    // The heading is matched whole, letter case aside, against each line, which is not trimmed. A
    // file can hold several sections, and each one is read.
    const std::string heading = upperAscii(kNotAccessibleHeading);
    // Starts from the caller's nets, trimmed, so names already in the list or repeated in the file
    // are added once.
    std::unordered_set<std::string> listed;
    for (const auto& net : nets)
        listed.emplace(trimBlanks(net.view()));
    LineReader lines(*text);
    while (const auto line = lines.next()) {
        if (upperAscii(*line) != heading)
            continue;
        for (;;) {
            const auto entry = lines.next();
            // End of file before the blank line that closes a section counts as a failure, but the
            // nets added so far stay in `nets`.
            if (!entry)
                return fail();
            const std::string_view name = trimBlanks(*entry);
            if (name.empty())
                break;
            if (listed.emplace(name).second)
                nets.emplace_back(name);
            progress.itemText(name);
        }
    }
    progress.end();
    return true;
}

std::int32_t TPA_CountRequiredTestPoints(const AllocationJob& job, const AllocationNetList& nets)
{
    Progress progress(job.status);
    progress.start("Phase 2 : Determine how many Test Points are required");
    const NetPads byNet(*job.pads);
    const auto pads = job.pads->records();
    std::int32_t count = 0;
    for (std::size_t n = 0; n < nets.size(); ++n) {
        // The break stops at the first eligible pad, so each net adds at most one; the count is
        // used only to reserve room.
        for (const std::int32_t p : byNet.of(nets[n])) {
            if (TPA_IsEligible(pads[static_cast<std::size_t>(p)], job.options)) {
                ++count;
                break;
            }
        }
        progress.item(n, nets.size());
    }
    progress.end();
    return count;
}

AllocationBuild TPA_AllocateOnePerNet(
    const AllocationJob& job, const AllocationNetList& nets, AllocationMode mode)
{
    const bool split = mode == AllocationMode::SplitTest;
    AllocationBuild build;
    build.reportPath = TPA_ReportPath(job.jobPath, mode);
    // This builds a NetPads index and walks the list once just to size the table, and the loop
    // below does both again.
    build.testPoints.reserve(TPA_CountRequiredTestPoints(job, nets));

    Progress progress(job.status);
    progress.start(split ? "Phase 3 : Allocating Test Point Split Test"
                         : "Phase 3 : Allocating Test Point One Per Net");
    ReportText report;
    report.header(55,
        split ? "KTV730 Test Point Allocation Report - Split Test"
              : "KTV730 Test Point Allocation Report - One Test Per Net ",
        stampOf(job));
    // This is the heading TPA_ReadSplitTestNets looks for. The unreached net names under it and
    // the blank line at the end of the net list make the report usable as a later split-test file.
    report.line(kNotAccessibleHeading);

    const NetPads byNet(*job.pads);
    const auto pads = job.pads->records();
    std::int64_t processed = 0, singlePin = 0, notAccessible = 0, allocated = 0;
    for (std::size_t n = 0; n < nets.size(); ++n) {
        ++processed;
        bool handled = false;
        // Pads are tried in table order, and the first eligible one gets the net's only test
        // point. A single-pin-eliminated pad marks the net handled, and it is not reported. It
        // adds to singlePin for each such pad, not each net. Such a pad can never be eligible,
        // since its elimination hit rules it out.
        for (const std::int32_t p : byNet.of(nets[n])) {
            const PadRecord& pad = pads[static_cast<std::size_t>(p)];
            if (TPA_IsSinglePinNetEliminated(pad, job.options)) {
                ++singlePin;
                handled = true;
            }
            if (TPA_IsEligible(pad, job.options)) {
                build.testPoints.append(TP_NewTestPoint(
                    pad, TPA_TargetAccess(pad, job.options.TPASurface), job.properties));
                ++allocated;
                handled = true;
                break;
            }
        }
        progress.item(n, nets.size());
        // Only nets with neither an allocation nor a single-pin elimination are listed and counted
        // as not accessible, including nets the pad table does not have.
        if (!handled) {
            report.line(nets[n].view());
            ++notAccessible;
        }
    }
    progress.end();

    report.line();
    report.total(split ? "Total Test Points (Split Test)" : "Total Test Points (One Test Per Net)",
        processed);
    report.total("Single Pin Nets Eliminated", singlePin);
    report.total("Nets Not Accessible", notAccessible);
    report.total("Nets Allocated Test Points", allocated);
    report.line();
    build.report = report.take();
    return build;
}

AllocationBuild TPA_AllocateAllPoints(const AllocationJob& job)
{
    AllocationBuild build;
    build.reportPath = TPA_ReportPath(job.jobPath, AllocationMode::AllPoints);
    const auto pads = job.pads->records();

    Progress progress(job.status);
    progress.start("Phase 1 : Determine how many Test Points are required");
    std::int32_t required = 0;
    // Counts the pads that will actually get test points, so the reserve matches what place will
    // append.
    for (const PadRecord& pad : pads)
        required += TPA_IsEligible(pad, job.options) ? 1 : 0;
    progress.end();
    build.testPoints.reserve(required);

    PadByPad run(job, build);
    run.report.header(55, "KTV730 Test Point Allocation Report - All Points       ", stampOf(job));
    // This phase's text stays in the status bar after the run.
    progress.start("Phase 2 : Allocating Test Points To All Points");
    // Each pad's hits add to Eliminated. A pad with no hits that is not keep-out goes to place,
    // which either allocates it or reports it as not accessible. Keep-out pads add to none of the
    // counters, and the total is every pad of the table.
    for (const PadRecord& pad : pads) {
        const int hits = TPA_EliminationHits(pad, job.options);
        run.eliminated += hits;
        if (hits == 0 && pad.Status != kKeepOutStatus)
            run.place(pad);
    }
    run.finish("Total Test Points (All Points)", static_cast<std::int64_t>(pads.size()));
    return build;
}

AllocationBuild TPA_AllocateDevicesGreater2Pins(const AllocationJob& job)
{
    AllocationBuild build;
    build.reportPath = TPA_ReportPath(job.jobPath, AllocationMode::DevicesGreater2Pins);
    const auto pads = job.pads->records();
    Progress progress(job.status);

    // Phase 1: the components in order of first appearance; each pad's component number.
    progress.start("Phase 1 : Building List of Components");
    // Components are keyed by the 20-character Component field, so fields that differ only in
    // trailing blanks would count as different components.
    std::unordered_map<FixedText<20>, std::int32_t, FixedText20Hash> componentIndex;
    componentIndex.reserve(pads.size());
    std::vector<std::int32_t> componentOfPad(pads.size());
    std::vector<std::int64_t> pinCount;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const auto [it, added] = componentIndex.try_emplace(
            pads[i].Component, static_cast<std::int32_t>(pinCount.size()));
        if (added)
            pinCount.push_back(0);
        componentOfPad[i] = it->second;
        progress.item(i, pads.size());
    }
    progress.end();

    // Phase 2: pads of every component, whatever their side, status, mark or net.
    progress.start("Phase 2 : Counting Pins for each Component");
    for (const std::int32_t c : componentOfPad)
        ++pinCount[static_cast<std::size_t>(c)];
    // This loop only advances the progress text; the counting is done above.
    for (std::size_t c = 0; c < pinCount.size(); ++c)
        progress.item(c, pinCount.size());
    progress.end();

    // A component needs at least three pads of the table to qualify. One with pads U1.1, U1.2 and
    // U1.3 qualifies, and a two-pad resistor does not.
    const auto largeDevice
        = [&](std::size_t i) { return pinCount[static_cast<std::size_t>(componentOfPad[i])] > 2; };
    const auto candidate = [&](std::size_t i) {
        return largeDevice(i) && TPA_EliminationHits(pads[i], job.options) == 0
            && pads[i].Status != kKeepOutStatus;
    };

    progress.start("Phase 3 : Determine how many Test Points are required");
    std::int32_t required = 0;
    // Same test as place's surface check, so the reserve equals the test points appended in phase
    // 4.
    for (std::size_t i = 0; i < pads.size(); ++i) {
        if (candidate(i)
            && TPA_TargetAccess(pads[i], job.options.TPASurface) == job.options.TPASurface)
            ++required;
        progress.item(i, pads.size());
    }
    progress.end();
    build.testPoints.reserve(required);

    PadByPad run(job, build);
    run.report.header(
        59, "KTV730 Test Point Allocation Report - Devices With > 2 Pins", stampOf(job));
    progress.start("Phase 4 : Allocating Test Points To Devices With > 2 Pins");
    std::int64_t total = 0;
    // total counts every pad of a qualifying component. eliminated sums the hits of every pad of
    // the table, whether its component qualifies or not.
    for (std::size_t i = 0; i < pads.size(); ++i) {
        total += largeDevice(i) ? 1 : 0;
        run.eliminated += TPA_EliminationHits(pads[i], job.options);
        if (candidate(i))
            run.place(pads[i]);
        progress.item(i, pads.size());
    }
    progress.end();
    run.finish("Total Test Points (Devices > 2 Pins)", total);
    return build;
}

std::filesystem::path TPA_Allocate(
    AllocationMode mode, const AllocationJob& job, GrowableTable<TestPointRecord>& target)
{
    AllocationBuild build;
    switch (mode) {
    case AllocationMode::OneTestPerNet:
        build = TPA_AllocateOnePerNet(job, TPA_BuildNetList(job), mode);
        break;
    case AllocationMode::SplitTest: {
        AllocationNetList nets;
        // Only an empty list stops the run. When reading fails partway, the nets read before the
        // failure are still allocated.
        TPA_ReadSplitTestNets(job.options.TPASplitTestFile, nets, job.status);
        if (nets.empty()) {
            // The test points of the board stay as they were.
            showMessage(std::string(kNoSplitNets), MsgButtons::OK, MsgIcon::Information);
            return {};
        }
        build = TPA_AllocateOnePerNet(job, nets, mode);
        break;
    }
    case AllocationMode::AllPoints:
        build = TPA_AllocateAllPoints(job);
        break;
    case AllocationMode::DevicesGreater2Pins:
        build = TPA_AllocateDevicesGreater2Pins(job);
        break;
    }

    std::string error;
    // The report must be written before the swap. If it fails, `target` is left untouched and the
    // build is thrown away.
    if (!writeFileAtomically(build.reportPath, build.report, &error)) {
        showMessage("The Test Point Allocation report could not be written:\n"
                + build.reportPath.string() + "\n" + error
                + "\nThe existing test points have been kept.",
            MsgButtons::OK, MsgIcon::Exclamation);
        return {};
    }
    // Moves the new table in whole, replacing all earlier test points of `target`.
    target = std::move(build.testPoints);
    return build.reportPath;
}

} // namespace ktv
