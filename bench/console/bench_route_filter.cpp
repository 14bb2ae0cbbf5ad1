// A keystroke in the route list's filter over a library of 5,000 routes: from the key to the list
// repainted with the routes that match. It has to fit in one frame (16 ms).

#include "console/RouteListModel.h"
#include "console/RoutePage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

// Stop names of two to six kanji with katakana readings, like a region's feed.
std::vector<fb::library::LibraryRoute> library(int count) {
    static const char16_t* const kanji = u"東西南北室蘭駅前町丁目団地岬港台山川橋病院学校市役所公園通";
    static const char16_t* const kana =
        u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワ";
    const auto pick = [](const char16_t* set, unsigned seed, int len) {
        QString s;
        const std::size_t size = std::char_traits<char16_t>::length(set);
        for (int i = 0; i < len; ++i) s += QChar(set[(seed * 2654435761u + static_cast<unsigned>(i) * 40503u) % size]);
        return s;
    };
    std::vector<fb::library::LibraryRoute> routes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& r = routes[static_cast<std::size_t>(i)];
        r.number = i + 1;
        r.agency = QStringLiteral("道南バス");
        r.routeName = pick(kanji, static_cast<unsigned>(i), 5) + QStringLiteral("線");
        r.routeNameKana = pick(kana, static_cast<unsigned>(i), 8);
        for (int s = 0; s < 30; ++s) {
            const unsigned seed = static_cast<unsigned>(i * 31 + s);
            r.stopNames << pick(kanji, seed, 2 + static_cast<int>(seed % 5));
            r.stopReadings << pick(kana, seed, 6);
        }
        r.firstStop = r.stopNames.front();
        r.lastStop = r.stopNames.back();
        r.stops = 30;
        r.tickets = 20;
    }
    return routes;
}

void BM_FilterKeystroke(benchmark::State& state) {
    fb::console::RoutePage page;
    page.resize(760, 480);
    page.setLibrary(std::make_shared<const fb::library::SearchableLibrary>(library(static_cast<int>(state.range(0)))));
    page.show();
    auto* filter = page.findChild<QLineEdit*>(QStringLiteral("routeFilter"));
    auto* list = page.findChild<QTreeView*>(QStringLiteral("routeList"));
    const QStringList typed = {QStringLiteral("東"), QStringLiteral("東室"),   QStringLiteral("ア"),
                               QStringLiteral("12"), QStringLiteral("みなと"), QString()};
    int i = 0;
    for (auto _ : state) {
        filter->setText(typed[i++ % typed.size()]);
        list->viewport()->repaint();
    }
    state.counters["shown"] = page.model().rowCount();
}
BENCHMARK(BM_FilterKeystroke)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Handing a freshly read library of 5,000 routes to the list, the part of a rescan that runs on the
// user-interface thread (reading and indexing run beside it).
void BM_ShowLibrary(benchmark::State& state) {
    const auto searchable =
        std::make_shared<const fb::library::SearchableLibrary>(library(static_cast<int>(state.range(0))));
    fb::console::RoutePage page;
    page.resize(760, 480);
    page.show();
    for (auto _ : state) page.setLibrary(searchable);
}
BENCHMARK(BM_ShowLibrary)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// Indexing a region's library for the filter, off the user-interface thread: what a rescan adds to
// the wait for the list.
void BM_BuildIndex(benchmark::State& state) {
    const auto routes = library(static_cast<int>(state.range(0)));
    for (auto _ : state) fb::library::RouteFilter f(routes);
}
BENCHMARK(BM_BuildIndex)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// Putting both directions of each route together, beside the indexing on the scan's thread; the
// routes come in pairs sharing a route_id, numbered apart as a feed's short names number them.
void BM_GroupDirections(benchmark::State& state) {
    auto routes = library(static_cast<int>(state.range(0)));
    for (std::size_t i = 0; i < routes.size(); ++i) {
        routes[i].folder = QStringLiteral("/lib/feed");
        routes[i].routeId = QStringLiteral("R%1").arg(i % (routes.size() / 2));
    }
    for (auto _ : state) {
        auto copy = routes;
        fb::console::groupDirections(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_GroupDirections)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace
