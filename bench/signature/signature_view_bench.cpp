// The signature view on a component of 2,000 pins: one page down drawn (eight thumbnails and
// their captions) beside a bare painter drawing the same eight pairs of curves, and the list of
// the component built and sorted on a board of 100,000 test points.
#include "signature/signature_plots.h"
#include "signature/signature_view.h"
#include "signature/signature_view_board.h"
#include "signature/view/signature_view_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// 2,000 pins of U1 among `others` test points of other components.
void loadBoard(ktv::BoardModel& model, int others)
{
    model.reset();
    model.TestPointTable.reserve(others + 2000);
    const auto add = [&model](int i, const char* pin) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'R');
        ktv::svfixture::addTestPoint(model, name, pin, { {} });
    };
    for (int i = 0; i < others / 2; ++i)
        add(i, "1");
    ktv::svfixture::addPins(model, "U1", 2000);
    for (int i = others / 2; i < others; ++i)
        add(i, "2");
}

void BM_SignatureViewPageDown(benchmark::State& state)
{
    application();
    ktv::CommandRegistry registry;
    loadBoard(ktv::gBoardModel, 0);
    auto window = std::make_unique<ktv::SignatureViewWindow>(registry);
    window->SV_DisplaySignatures("U1");
    QPixmap page(window->size());
    window->render(&page);
    const int before = window->thumbnailsDrawn();
    for (auto _ : state) {
        if (window->view().scrollBar().Value + 8 > window->view().scrollBar().Max)
            window->SV_HandleKey(ktv::kKeyHome);
        else
            window->SV_HandleKey(ktv::kKeyPageDown);
        window->render(&page);
    }
    state.counters["thumbnails_per_page"] = benchmark::Counter(
        double(window->thumbnailsDrawn() - before) / double(state.iterations()));
    window.reset();
    ktv::gBoardModel.reset();
}
BENCHMARK(BM_SignatureViewPageDown)->Unit(benchmark::kMicrosecond);

// Yardstick: the eight signature pictures alone, drawn straight into a picture of the same size.
void BM_PainterEightSignatures(benchmark::State& state)
{
    application();
    ktv::CommandRegistry registry;
    auto window = std::make_unique<ktv::SignatureViewWindow>(registry);
    QPixmap page(window->size());
    const QSize thumb = window->thumbnail(0)->size();
    const ktv::SignatureCurve oc = ktv::svfixture::openCircuit();
    const ktv::SignatureCurve curve = ktv::svfixture::referenceCurve();
    for (auto _ : state) {
        QPainter painter(&page);
        for (int k = 0; k < 8; ++k)
            ktv::GE_PlotSignature(painter,
                QRect(QPoint((k % 4) * thumb.width(), (k / 4) * thumb.height()), thumb), oc, curve,
                oc, curve);
    }
}
BENCHMARK(BM_PainterEightSignatures)->Unit(benchmark::kMicrosecond);

// The list of the 2,000-pin component built and sorted by deviation, on a board of 100,000 test
// points.
void BM_SignatureViewDisplayComponent(benchmark::State& state)
{
    ktv::BoardModel model;
    loadBoard(model, 100000);
    ktv::SignatureView view(model);
    int flip = 0;
    for (auto _ : state) {
        // Another component in between, so that each display builds and sorts anew.
        view.SV_DisplaySignatures(flip++ % 2 ? "U1" : "R7");
        benchmark::DoNotOptimize(view.signatureCount());
    }
}
BENCHMARK(BM_SignatureViewDisplayComponent)->Unit(benchmark::kMicrosecond);

} // namespace
