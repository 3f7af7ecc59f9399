// "解密" of a bill package's Base64 file of an office's real size (70 MB, the
// bills of some 140,000 students), the window's handler as the operator's
// click runs it (file chosen, closing message), next to the bare decoding
// of the same file (read whole, Qt's decoder, written whole), five times
// (min, median, max and the load average), with the repaints of the
// progress bar each run made. The handler reads no database: SQLite only.
// Usage: bench_decode [MB]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Session.h"
#include "nontax/BillPackage.h"
#include "nontax/Sjdc.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/FileDialogs.h"
#include "support/ProgressPaints.h"

namespace {

// The bill file of `students` students with a tuition and an accommodation
// row each.
QByteArray Bills(int students) {
    QList<nontax::BillRow> rows;
    const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张");
    for (int i = 0; i < students; ++i) {
        nontax::BillRow r;
        r.idnum = QStringLiteral("530102%1").arg(20000000 + i, 12, 10, QChar('0'));
        r.name = QString(family[i % family.size()]) + family[i * 7 % family.size()];
        r.payMode = QStringLiteral("转账缴款");
        r.payInMethod = QStringLiteral("集中汇缴");
        r.date = QDate(2013, 10, 10);
        r.account = "6228" + r.idnum.right(12);
        r.bank = QStringLiteral("农行");
        r.quantity = db::Money::FromText("1");
        r.className = QStringLiteral("班级%1").arg(i % 400);
        r.itemCode = "B01";
        r.amount = db::Money::FromFen(400000 + i % 7 * 35000);
        rows << r;
        r.itemCode = "B02";
        r.amount = db::Money::FromFen(120000);
        rows << r;
    }
    return nontax::BillXml(rows, {.agencyCode = "001", .regionCode = "530000", .namespaceUri = "urn:x",
                                  .paymentMode = "2"});
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw db::DbError(QStringLiteral("cannot write ") + path);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw db::DbError(QStringLiteral("cannot read ") + path);
    return f.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 70;
    ui::testing::EnableRecording();
    ui::testing::EnableScriptedDialogs();
    QTemporaryDir dir;
    const QString b64 = dir.filePath("R.b64"), bare = dir.filePath("bare.xml");
    QByteArray xml;
    return bench::OnEachBackend(
        "decode", dir.path(),
        [&] {
            // the size of a student's bills, from a sample
            const qint64 perStudent = Bills(1000).size() / 1000;
            xml = Bills(int(megabytes * 1000000 * 3 / 4 / perStudent));
            Write(b64, nontax::PackageBase64(xml));
        },
        [&](const QString& backend, const db::ConnectionSettings& s) {
            db::Connection c;
            bench::OpenMain(c, s);
            Session& session = Session::Current();
            session.RightsLevel = "0";
            session.EducationSql = {"select * from education order by ecode"};
            sjdc = new Tsjdc;
            sjdc->show();
            if (!QTest::qWaitForWindowExposed(sjdc)) throw db::DbError("the window is not on screen");
            bench::Runs window, decoded;
            QStringList painted;
            {
                testsupport::ProgressPaints paints(sjdc->StatusBar1);
                for (int run = 0; run < bench::kRuns; ++run) {
                    paints.count = 0;
                    window.Add(bench::Click([] { sjdc->ToolButton3Click(); }, b64, {ui::Answer::Ok},
                                            QStringLiteral("解密文件成功")));
                    painted << QString::number(paints.count);
                    if (run == 0 && Read(dir.filePath("R.xml")) != xml) throw db::DbError("解密 gave another file");
                    QElapsedTimer t;
                    t.start();
                    Write(bare, QByteArray::fromBase64(Read(b64)));
                    decoded.Add(double(t.nsecsElapsed()) / 1e6);
                }
            }
            delete sjdc;
            sjdc = nullptr;
            db::Connection::SetMain(nullptr);
            const QString what = QStringLiteral("解密 of a %1 MB Base64 file (click to closing message)")
                                     .arg(QFileInfo(b64).size() / 1e6, 0, 'f', 1);
            bench::Print(qPrintable(backend), qPrintable(what), window.Text());
            bench::Print(qPrintable(backend), "  repaints of its progress bar, each run", painted.join(", "));
            bench::Print(qPrintable(backend), "  bare decoding (read whole, QByteArray::fromBase64, written whole)",
                         decoded.Text() + "; 解密 took " + bench::Ratio(window, decoded) + "; " + bench::LoadAverage());
        });
}
