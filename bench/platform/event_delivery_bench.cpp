// What the station's application adds to every event it hands on: counting the delivery, and,
// while an operation owns the station, telling which window the event goes to. Measured on a
// widget ten levels below its window, beside plain QApplication's delivery of the same event.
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

} // namespace

BENCHMARK(BM_QApplicationDelivery);
BENCHMARK(BM_StationDelivery);
BENCHMARK(BM_StationDeliveryWhileAnOperationRuns);
