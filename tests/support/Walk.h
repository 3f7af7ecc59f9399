#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

namespace testsupport {

// Random walks through a window's own actions: each sequence starts from a
// fresh window (and database) and runs 6 to 15 actions drawn at random; the
// checks of an action (those after a save above all) fail the test, which
// then names the seed and the actions that led there, so that the same walk
// can be run again.
//
//   Walk walk(300, 40);   // sequences on SQLite, on PostgreSQL
//   walk.Run([&] { fixture = std::make_unique<CashDeskFixture>(); },
//            {{"查询", [&](Walk&) { ... }},
//             {"保存", [&](Walk& w) { ...; w.Check(ok, "the voucher is 张三's"); }}});
//
// VELDOR_WALK_SEED gives the first seed (else a fixed one, so that a run is
// repeatable), VELDOR_WALK_SEQUENCES the number of sequences (to walk further
// on a quiet machine). While a walk runs, a message box nobody queued an
// answer for gets its first button (是, 确定), as an operator in a hurry
// answers, and no box or dialog fails the test by itself.
class Walk {
public:
    struct Action {
        QString name;
        std::function<void(Walk&)> run;
    };

    Walk(int sqliteSequences, int postgresqlSequences);

    // Runs the sequences; `fresh` makes a new window and database before
    // each, `end` (when given) runs after each. False when one failed.
    bool Run(const std::function<void()>& fresh, const QList<Action>& actions,
             const std::function<void()>& end = {});

    // A number in [0, n), from this walk's generator.
    int Pick(int n);
    // True in about one case of `of`.
    bool Chance(int of) { return Pick(of) == 0; }
    template <typename T>
    const T& PickOf(const QList<T>& items) {
        return items.at(Pick(int(items.size())));
    }

    // Adds a detail to the step running ("身份证号 ← 李四's, left by Tab").
    void Note(const QString& detail);
    // Fails the walk (once) when `ok` is false, naming `what`, the seed and
    // the steps so far. Returns ok.
    bool Check(bool ok, const QString& what);
    // Whether a check of this sequence failed (or the running test did).
    bool Failed() const;

    // The sequences asked for, and those run (fewer when one failed).
    int Sequences() const { return sequences_; }
    int Ran() const { return ran_; }
    // The walk's summary: the sequences run and the back end ("300 sequences
    // on SQLite", "12 of 300 sequences on SQLite, the last failed").
    QString Summary() const;
    quint64 Seed() const { return seed_; }
    // The steps of the running sequence, as "seed N: 查询, 增加 (…), 保存".
    QString Trail() const;

private:
    int sequences_;
    int ran_ = 0;
    quint64 firstSeed_;
    quint64 seed_ = 0;
    std::mt19937_64 rng_;
    QStringList steps_;
    bool failed_ = false;
};

}  // namespace testsupport
