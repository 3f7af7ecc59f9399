/*
 * Runs a set number of random action sequences, each seeded from a first seed plus its index, so
 * that any single sequence can be rerun alone with that seed and a count of one. Before each
 * sequence the fixture is rebuilt, the box and dialog queues are made lenient and anything left in
 * them is emptied. Each step's name, and details added by Note, go into a trail, which a failure
 * prints once.
 */
#include "Walk.h"

#include <QTest>

#include "TestSupport.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"

namespace testsupport {

namespace {

// Falls back to `otherwise` when the variable is unset or not a whole number, since toULongLong
// then reports failure.
quint64 FromEnvironment(const char* name, quint64 otherwise) {
    bool ok = false;
    const quint64 v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : otherwise;
}

// Boxes get their first button, dialogs are cancelled, nothing fails by
// itself; what is left over from a sequence goes with it.
void Lenient() {
    ui::testing::SetStrict(false);
    ui::testing::SetStrictDialogs(false);
}

}  // namespace

Walk::Walk(int sqliteSequences, int postgresqlSequences)
    : sequences_(int(FromEnvironment("VELDOR_WALK_SEQUENCES",
                                     Backend() == db::Backend::SQLite ? sqliteSequences : postgresqlSequences))),
      firstSeed_(FromEnvironment("VELDOR_WALK_SEED", 20261215)) {}

bool Walk::Run(const std::function<void()>& fresh, const QList<Action>& actions, const std::function<void()>& end) {
    ran_ = 0;
    for (int i = 0; i < sequences_ && !Failed(); ++i) {
        ++ran_;
        // Seeds follow on from the first one: with the default 20261215, the third sequence (i =
        // 2) uses 20261217, which Trail prints for a rerun.
        seed_ = firstSeed_ + quint64(i);
        rng_.seed(seed_);
        steps_.clear();
        fresh();
        // Comes after fresh, so strictness set by the new fixture gives way to the walk's
        // first-button answers; Problems then drops whatever the fixture left queued.
        Lenient();
        StrictQueues::Problems();
        // Between 6 and 15 steps, since Pick(10) gives 0 to 9.
        const int length = 6 + Pick(10);
        for (int s = 0; s < length && !Failed(); ++s) {
            const Action& a = PickOf(actions);
            steps_ << a.name;
            a.run(*this);
            // A failure raised inside the action itself, not through Check, carries no trail, so
            // the trail is logged here, once.
            if (QTest::currentTestFailed() && !failed_) {
                failed_ = true;
                qWarning("walk failed: %s", qPrintable(Trail()));
            }
        }
        if (end) end();
        Lenient();
        StrictQueues::Problems();
    }
    return !Failed();
}

// For n of 0 or 1 no number is drawn, so the generator does not advance.
int Walk::Pick(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

void Walk::Note(const QString& text) {
    // a message of several lines on one, so that the trail reads as one line
    const QString detail = QString(text).replace('\n', ' ');
    if (steps_.isEmpty()) steps_ << detail;
    else steps_.last() += " (" + detail + ")";
}

bool Walk::Check(bool ok, const QString& what) {
    // Only the first failed check reaches qFail; later failures return false silently.
    if (ok || failed_) return ok;
    failed_ = true;
    QTest::qFail(qPrintable(what + " after " + Trail()), __FILE__, __LINE__);
    return false;
}

QString Walk::Summary() const {
    // For example "300 sequences on SQLite", or "12 of 300 sequences on SQLite, the last failed".
    if (ran_ == sequences_ && !Failed()) return QStringLiteral("%1 sequences on %2").arg(ran_).arg(BackendName());
    return QStringLiteral("%1 of %2 sequences on %3%4")
        .arg(ran_)
        .arg(sequences_)
        .arg(BackendName(), Failed() ? QStringLiteral(", the last failed") : QString());
}

bool Walk::Failed() const { return failed_ || QTest::currentTestFailed(); }

QString Walk::Trail() const {
    return QStringLiteral("seed %1 (VELDOR_WALK_SEED=%1 VELDOR_WALK_SEQUENCES=1): %2")
        .arg(seed_)
        .arg(steps_.join(", "));
}

}  // namespace testsupport
