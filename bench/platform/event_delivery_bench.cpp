// What the station's application adds to every event it hands on: counting the delivery, and,
// while an operation owns the station, telling which window the event goes to. Measured on a
// widget ten levels below its window, beside plain QApplication's delivery of the same event.
// Also the start of an operation, which marks the windows open then as the operator's, on a
// station with many windows and widgets, beside plain QApplication's list of its windows.
#include "platform/command_guard.h"
#include "platform/station_application.h"

#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

ktv::StationApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static ktv::StationApplication app(argc, argv);
    return app;
}

// A shown window and a widget ten levels below it.
struct Nested {
    QWidget window;
    QWidget* leaf = &window;
    Nested()
    {
        for (int i = 0; i < 10; ++i)
            leaf = new QWidget(leaf);
        window.show();
    }
};

void deliver(benchmark::State& state, bool duringRun, bool yardstick)
{
    application();
    Nested nested;
    std::unique_ptr<ktv::ExclusiveRun> run;
    if (duringRun)
        run = std::make_unique<ktv::ExclusiveRun>(ktv::ExclusiveRunKind::AutomationCall);
    QEvent event(QEvent::User);
    for (auto _ : state) {
        const bool handled = yardstick ? application().QApplication::notify(nested.leaf, &event)
                                       : application().notify(nested.leaf, &event);
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QApplicationDelivery(benchmark::State& state)
{
    deliver(state, false, true);
}
void BM_StationDelivery(benchmark::State& state)
{
    deliver(state, false, false);
}
void BM_StationDeliveryWhileAnOperationRuns(benchmark::State& state)
{
    deliver(state, true, false);
}

// Twenty open windows of a hundred widgets each, and twenty closed ones.
struct ManyWindows {
    std::vector<std::unique_ptr<QWidget>> windows;
    ManyWindows()
    {
        for (int w = 0; w < 40; ++w) {
            auto window = std::make_unique<QWidget>();
            for (int i = 0; i < 100; ++i)
                new QWidget(window.get());
            if (w % 2 == 0)
                window->show();
            windows.push_back(std::move(window));
        }
    }
};

void BM_QApplicationTopLevelWidgets(benchmark::State& state)
{
    application();
    const ManyWindows many;
    for (auto _ : state)
        benchmark::DoNotOptimize(QApplication::topLevelWidgets());
}
void BM_OperationStart(benchmark::State& state)
{
    application();
    const ManyWindows many;
    for (auto _ : state) {
        const ktv::ExclusiveRun run(ktv::ExclusiveRunKind::AutomationCall);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_QApplicationDelivery);
BENCHMARK(BM_StationDelivery);
BENCHMARK(BM_StationDeliveryWhileAnOperationRuns);
BENCHMARK(BM_QApplicationTopLevelWidgets);
BENCHMARK(BM_OperationStart);
