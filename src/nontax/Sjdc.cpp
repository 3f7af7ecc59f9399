/*
 * Exports fee records as a package of non-tax bills and turns such a package back into its bill
 * file. 查询 checks the choices, fills the export list through FillExportList and remembers the
 * query in last_. The grid then shows that list. 导出 needs that remembered query with the same
 * source and kind. It writes the package inside one write whose failure undoes the file, then
 * clears last_ so each list exports once. 删除 removes one bank-withheld student row and relists. 解压
 * and 解密 are independent file steps: zip to Base64, then Base64 to XML.
 */
#include "nontax/Sjdc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

#include "common/Base64Text.h"
#include "common/CascadingPickLists.h"
#include "nontax/BillExport.h"
#include "nontax/Jkfs.h"
#include "platform/db/TextMatch.h"
#include "platform/files/CopyFile.h"
#include "platform/files/FileError.h"
#include "platform/files/OpenUnreserved.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/OnScreen.h"
#include "platform/ui/ProgressBar.h"
#include "platform/zip/ZipArchive.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

Tsjdc* sjdc = nullptr;

namespace {

// Makes a named radio button and appends it to `row`, so the caller's box holds it.
QRadioButton* Option(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

}  // namespace

// Lays out three stacked parts under the tool bar: the first row, the condition panel with the
// kind box, and the grid. A two-panel status bar goes below, and the buttons are wired last.
Tsjdc::Tsjdc(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("收费数据导出"));
    Place(ui::Placement::CentreOnScreen, {963, 675});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton7 = ui::AddToolButton(ToolBar1, "ToolButton7", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("解压"), QStyle::SP_DirOpenIcon);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("解密"), QStyle::SP_FileIcon);
    ToolButton8 = ui::AddToolButton(ToolBar1, "ToolButton8", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolButton8->setToolTip(QStringLiteral("删除已手工开票数据"));
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // the first row: fee year, bill date of bank rows, bank, source
    auto* first = new QWidget(this);
    ComboBox1 = ui::NewNamedPickList(first, "ComboBox1");
    DateTimePicker1 = new QDateEdit(first);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = ui::NewNamedEdit(first, "Edit1");
    auto* sources = new QGroupBox(first);
    auto* sourceRow = new QHBoxLayout(sources);
    sourceRow->setContentsMargins(6, 0, 6, 0);
    RadioButton1 = Option(sources, sourceRow, "RadioButton1", QStringLiteral("银行代扣"));
    RadioButton2 = Option(sources, sourceRow, "RadioButton2", QStringLiteral("现金收费"));
    RadioButton5 = Option(sources, sourceRow, "RadioButton5", QStringLiteral("助学贷款"));
    // The source box is added to the right of the three labelled boxes, in column 6 of the first
    // grid row.
    QGridLayout* firstRow = ui::LayOutLabelledBoxes(
        first,
        {{QStringLiteral("收费年份："), ComboBox1},
         {QStringLiteral("数据导出日期："), DateTimePicker1},
         {QStringLiteral("开户银行："), Edit1}},
        3);
    firstRow->setContentsMargins(4, 0, 4, 0);
    firstRow->addWidget(sources, 0, 6);

    // the second row: the list's conditions (names of the study data, the
    // grade part narrowing the classes), the date range, the payee and kind
    using Take = QueryPanel::Take;
    using Shown = QueryPanel::Shown;
    GroupBox1 = new QGroupBox(this);
    Conditions = std::make_unique<QueryPanel>(GroupBox1, QueryPanel::Options{.departmentListsClasses = true});
    // The level has no column here: Choices reads it by name into q.level instead of into the SQL
    // conditions.
    ComboBox2 = Conditions->Level("ComboBox2", QString()).OnShow(Shown::Emptied);
    ComboBox6 = Conditions->Grade("ComboBox6", "admissiondate").OnShow(Shown::Emptied);
    ComboBox3 = Conditions->Department("ComboBox3", "departname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox4 = Conditions->Major("ComboBox4", "professionname").Taken(Take::Name).OnShow(Shown::Emptied);
    ComboBox5 = Conditions->Class("ComboBox5", "classname").Taken(Take::Name).OnShow(Shown::Emptied);
    // The dates have no column either: Choices copies them into q.from and q.to, and 查询 checks
    // their order.
    std::tie(DateTimePicker2, DateTimePicker3) =
        Conditions->Dates("DateTimePicker2", "DateTimePicker3", QString(), QStringLiteral("收费日期："));
    // The payee boxes are not emptied on showing, because FormShow fills them from the ucode
    // settings.
    Edit3 = Conditions->Text("Edit3", QString(), QStringLiteral("收款单位全称：")).OnShow(Shown::Kept);
    Edit4 = Conditions->Text("Edit4", QString(), QStringLiteral("收款单位账户：")).OnShow(Shown::Kept);
    QGridLayout* lines = Conditions->LayOut(5);
    auto* kinds = new QGroupBox(GroupBox1);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(6, 0, 6, 0);
    RadioButton3 = Option(kinds, kindRow, "RadioButton3", QStringLiteral("学费与住宿费"));
    RadioButton4 = Option(kinds, kindRow, "RadioButton4", QStringLiteral("其他"));
    // The kind box spans four columns from column 6 of the panel's second grid row.
    lines->addWidget(kinds, 1, 6, 1, 4);

    // ADOQuery12 and ADOQuery1 are the two data sets OpenExportList may open for the list;
    // ADOQuery2 only reads the payee settings.
    ADOQuery12 = new db::DataSet(this);
    ADOQuery1 = new db::DataSet(this);
    ADOQuery2 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery12);
    QList<QLabel*> panels;
    // The first panel, 700 wide, carries the export count; the progress bars are laid over it at
    // the same width.
    StatusBar1 = ui::NewPanelStatusBar(this, {700, 50}, &panels);
    StatusPanel1 = panels[0];
    QFont bold = StatusPanel1->font();
    bold.setBold(true);
    StatusPanel1->setFont(bold);
    StatusPanel1->setStyleSheet(QStringLiteral("color: blue"));
    StatusPanel1->setIndent(20);
    StatusPanel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {first, GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &Tsjdc::ToolButton1Click);
    connect(ToolButton7, &QToolButton::clicked, this, &Tsjdc::ToolButton7Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tsjdc::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tsjdc::ToolButton3Click);
    connect(ToolButton8, &QToolButton::clicked, this, &Tsjdc::ToolButton8Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tsjdc::ToolButton10Click);
}

// --- showing and closing

void Tsjdc::FormShow() {
    // The years run from 2008 to 2099, with the current calendar year put in the edit text.
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    Conditions->Fill();
    DateTimePicker1->setDate(QDate::currentDate());
    // the payee settings; a box whose setting is missing keeps its text
    Run([&] {
        // Rows are read in order and each matching name overwrites its box, so a name stored twice
        // ends with the value of the later row. Names are trimmed before comparing; values are
        // taken as stored.
        ADOQuery2->Open(QStringLiteral("select xmname, xmcode from ucode order by xmname%1 desc nulls last")
                            .arg(db::CodePointCollation(WindowConnection()->backend())));
        for (ADOQuery2->First(); !ADOQuery2->Eof(); ADOQuery2->Next()) {
            const QString name = ui::Trimmed(ADOQuery2->AsString("xmname"));
            const QString value = ADOQuery2->AsString("xmcode");
            if (name == QStringLiteral("收款单位名称")) Edit3->setText(value);
            else if (name == QStringLiteral("收款单位开户行")) Edit1->setText(value);
            else if (name == QStringLiteral("收款单位账户")) Edit4->setText(value);
        }
        ADOQuery2->Close();
    });
    // Each showing resets to bank-withheld, tuition and accommodation.
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    // The grid goes back to ADOQuery12 without a footer. Clearing last_ makes 导出 find no rows
    // until a new 查询.
    DBGridEh1->SetDataSet(ADOQuery12);
    DBGridEh1->SetFooterRowCount(0);
    StatusPanel1->clear();
    last_.reset();
}

void Tsjdc::FormClose() { ui::CloseDataSets(this); }

void Tsjdc::ToolButton10Click() { close(); }

// --- the list

nontax::ExportQuery Tsjdc::Choices() const {
    // Cash wins over loan, and anything else counts as bank. Likewise 其他 gives Others and anything
    // else gives Students. The conditions are qualified with "s.".
    nontax::ExportQuery q;
    q.source = RadioButton2->isChecked()   ? nontax::ExportSource::Cash
               : RadioButton5->isChecked() ? nontax::ExportSource::Loan
                                           : nontax::ExportSource::Bank;
    q.kind = RadioButton4->isChecked() ? nontax::ExportKind::Others : nontax::ExportKind::Students;
    q.year = ui::Trimmed(ComboBox1->currentText());
    q.exportDate = DateTimePicker1->date();
    q.bankName = ui::Trimmed(Edit1->text());
    q.level = QueryPanel::Taken(ComboBox2->currentText(), QueryPanel::Take::Name);
    q.conditions = Conditions->And(WindowConnection()->backend(), QStringLiteral("s."));
    q.from = DateTimePicker2->date();
    q.to = DateTimePicker3->date();
    return q;
}

void Tsjdc::Refuse(const QString& text) { ui::Message(text, QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, this); }

// The year must have four digits. The date order is not checked for loans. Only Students needs
// item codes, looked up first; Others exists only for cash. last_ is set only after the list was
// filled.
void Tsjdc::ToolButton1Click() {
    nontax::ExportQuery q = Choices();
    if (!IsFourDigitYear(q.year)) {
        Info(QStringLiteral("请选择收费年份。"));
        return;
    }
    if (q.source != nontax::ExportSource::Loan && q.from > q.to) {
        Info(QStringLiteral("收费日期的起始日期不能晚于截止日期。"));
        return;
    }
    db::Connection* c = WindowConnection();
    if (q.kind == nontax::ExportKind::Students) {
        QString refusal;
        if (!Run([&] { refusal = nontax::LookUpItemCodes(*c, q); })) return;
        if (!refusal.isEmpty()) return Refuse(refusal);
    } else if (q.source != nontax::ExportSource::Cash) {
        return Refuse(QStringLiteral("银行代扣或助学贷款无其它收费项，没有需导出的数据。"));
    }
    if (!Compute([&] { nontax::FillExportList(*c, q); })) return;
    last_ = q;
    StatusPanel1->clear();
    Run([&] { ShowList(); });
}

// The list in the grid: department order for students (the name order
// kept for the export), date order for other payers; widths, the payer
// count and the sum of the amounts in the footer.
void Tsjdc::ShowList() {
    // The returned set is whichever of ADOQuery12 or ADOQuery1 suits the source and kind.
    db::DataSet* shown =
        &nontax::OpenExportList(*WindowConnection(), last_->source, last_->kind, *ADOQuery12, *ADOQuery1);
    // the grid fits its columns to a data set it shows as that opens
    if (DBGridEh1->DataSet() != shown) DBGridEh1->SetDataSet(shown);
    QTableView* view = DBGridEh1->View();
    for (int c = 1; c <= 4; ++c) view->setColumnWidth(c, 80);
    view->setColumnWidth(5, 125);
    view->setColumnWidth(6, 180);
    DBGridEh1->ClearFooters();
    DBGridEh1->SetFooter(shown->FieldName(1), ui::Grid::FooterKind::Text, QStringLiteral("合计"));
    // The footer counts payers through PayerCount rather than rows, and the amount column is
    // summed by the grid.
    DBGridEh1->SetFooter(shown->FieldName(2), ui::Grid::FooterKind::Text,
                         QString::number(nontax::PayerCount(*shown)) + QStringLiteral("人"));
    DBGridEh1->SetFooter(QStringLiteral("金额"), ui::Grid::FooterKind::Sum);
    DBGridEh1->SetFooterRowCount(1);
    view->setFocus();
}

// --- removing a row invoiced by hand

void Tsjdc::ToolButton8Click() {
    db::DataSet* shown = DBGridEh1->DataSet();
    // A row can be removed only from a listed, non-empty result of a query still held in last_.
    if (!last_ || !shown || !shown->Active() || shown->IsEmpty()) {
        Info(QStringLiteral("请先查询并选择要删除的记录。"));
        return;
    }
    if (last_->source != nontax::ExportSource::Bank || last_->kind != nontax::ExportKind::Students) {
        Info(QStringLiteral("只能删除银行代扣数据。"));
        return;
    }
    // The key of the row under the cursor is taken before asking, and that row is the one removed.
    const qlonglong ids = shown->Value(QStringLiteral("ids")).toLongLong();
    if (!Ask(QStringLiteral("确认您要删除该条记录？"))) return;
    // The position is kept so the relisted grid returns near it. In a 10-row list, removing row 9
    // leaves 9 rows, and the cursor goes to min(9, 8) = 8.
    const int row = shown->Row();
    // A failed removal shows its message and leaves the list as it was.
    if (!Write([&] { nontax::RemoveInvoicedRow(*WindowConnection(), ids); },
               {.message = QStringLiteral("不能执行删除操作，请查找原因。")}))
        return;
    Run([&] {
        ShowList();
        db::DataSet* list = DBGridEh1->DataSet();
        if (!list->IsEmpty()) list->MoveTo(std::min(row, list->RecordCount() - 1));
    });
}

// --- the package of non-tax bills

namespace {

// A progress bar over the status bar's first panel while it lives, painted
// when it appears and then a few times a second: the work runs on this
// thread, and a bar moved at every step paints itself each time it grows by
// a pixel, which costs more than the step. The bar takes its value when
// painted.
class PanelProgress {
public:
    PanelProgress(QStatusBar* bar, int height, int maximum) : bar_(new ui::ProgressBar(bar)) {
        bar_->setObjectName("ProgressBar1");
        bar_->setGeometry(2, 2, 700, height);
        // The maximum is at least 1, so a total of 0 still gives a usable range.
        bar_->setRange(0, std::max(maximum, 1));
        bar_->SetStep(1);
        bar_->show();
        // The bar is waited for and painted before the work starts, because the work then holds
        // this thread.
        ui::WaitUntilOnScreen(bar_);
        bar_->repaint();
        painted_.start();
    }
    // Deleting the bar removes it from the status bar when the work ends or throws.
    ~PanelProgress() { delete bar_; }
    PanelProgress(const PanelProgress&) = delete;
    PanelProgress& operator=(const PanelProgress&) = delete;
    // one step more
    void Step() { Advance(1); }
    // `steps` more, the bar stopping full
    void Advance(int steps) {
        // Steps past the maximum are dropped. Between paints the count only grows in done_, and
        // the next setValue after 200 ms shows the whole of it.
        done_ = std::min(bar_->maximum(), done_ + steps);
        if (painted_.elapsed() < kPaintEvery) return;
        bar_->setValue(done_);  // painted by the bar itself when the change shows
        painted_.start();
    }

private:
    static constexpr qint64 kPaintEvery = 200;  // ms
    ui::ProgressBar* bar_;
    QElapsedTimer painted_;
    int done_ = 0;
};

}  // namespace

// Only source and kind are compared with the listed query; a changed year, date or condition is
// not caught here.
void Tsjdc::ToolButton7Click() {
    const nontax::ExportQuery now = Choices();
    if (last_ && (now.source != last_->source || now.kind != last_->kind))
        return Refuse(QStringLiteral("查询条件已改变，请重新查询。"));
    db::Connection* c = WindowConnection();
    nontax::BillCodes codes;
    if (!Run([&] { codes = nontax::ReadBillCodes(*c); })) return;
    if (codes.agencyCode.isEmpty() || codes.regionCode.isEmpty())
        return Refuse(QStringLiteral("请输入执收单位编码和行政区划编码。"));
    if (codes.namespaceUri.isEmpty()) return Refuse(QStringLiteral("请设置非税票据命名空间。"));
    // The modal dialog sets PaymentMode, which the settings read below.
    jkfs->exec();
    // The batch year is the current calendar year, not the fee year chosen.
    const QString batchYear = QString::number(QDate::currentDate().year());
    const QString xmlPath = ui::GetSaveFileName(this, QString(), QStringLiteral("*.xml (*.xml)"));
    if (xmlPath.isEmpty()) return Refuse(QStringLiteral("没有正确的文件名。"));
    if (!Ask(QStringLiteral("只能导出一次数据，您确定要导出数据吗？"))) return;
    int rows = 0;
    // Without a listed query the count stays 0 and the export stops below, so last_ is set
    // whenever settings reads it.
    if (last_ && !Run([&] { rows = c->Scalar(QStringLiteral("SELECT COUNT(*) FROM ntaxlncome")).toInt(); })) return;
    if (rows == 0) {
        ui::Message(QStringLiteral("无数据，导出失败。"), QStringLiteral("信息"), ui::Icon::Exclamation, ui::Buttons::Ok,
                    this);
        return;
    }
    const nontax::BillSettings settings{last_->source, last_->kind,  codes.agencyCode, codes.regionCode,
                                        codes.namespaceUri, PaymentMode, ui::Trimmed(Edit1->text())};
    // The package is named after the chosen path with a .zip extension.
    nontax::PackageFile package(nontax::WithExtension(xmlPath, QStringLiteral(".zip")));
    int bills = 0;
    // The bar steps once per callback from ExportBills, out of the counted rows. A hook set in
    // BeforeMarksCommit runs inside the same write, after the bills. On failure, Undo removes the
    // package file and the message says no export marks changed. runsOnce keeps the write from
    // being repeated.
    const bool done = Write(
        [&] {
            PanelProgress progress(StatusBar1, 16, rows);
            bills = nontax::ExportBills(*c, settings, batchYear, package, [&] { progress.Step(); });
            if (BeforeMarksCommit) BeforeMarksCommit();
        },
        {.cleanup = [&] { package.Undo(); },
         .undone = QStringLiteral("导出失败，本次没有导出任何数据，导出标志没有改变。"),
         .runsOnce = true});
    if (!done) return;
    package.Keep();
    // the list is used up: a further export needs a new query
    last_.reset();
    // ADOQuery1 is closed; the grid keeps whichever set it shows.
    ADOQuery1->Close();
    const QString count = QStringLiteral("本次导出收费数据的人数为") + QString::number(bills);
    // The count shows while the success message is up, then gains the 开票数 note once it is
    // dismissed.
    StatusPanel1->setText(count + QStringLiteral("人。"));
    Info(QStringLiteral("导出文件成功"));
    StatusPanel1->setText(count + QStringLiteral("人(开票数)。"));
}

// 解压: the Base64 file of a package into the package's folder, inflated
// piece by piece beside its place and put there once whole and wanted.
void Tsjdc::ToolButton2Click() {
    const QString zipPath = ui::GetOpenFileName(this, QString(), QStringLiteral("*.zip (*.zip)"));
    if (zipPath.isEmpty()) return;
    // The Base64 file takes the package's name and folder with a .b64 extension.
    const QString target = nontax::WithExtension(zipPath, QStringLiteral(".b64"));
    const QString name = QFileInfo(target).fileName();
    std::unique_ptr<files::FileInPlace> out;
    bool found = false;
    if (!Run([&] {
            out = std::make_unique<files::FileInPlace>(target);
            // Inflated pieces are written as they arrive. found is false when the archive has none
            // of the names PackageEntryNames gives.
            found = ziparchive::ReadEntry(zipPath, nontax::PackageEntryNames(zipPath),
                                          [&](const QByteArray& piece) { out->Write(piece); });
        }))
        return;
    if (!found) return Error(QStringLiteral("压缩文件中没有%1。").arg(name));
    // The replacement question comes after extraction, so declining leaves the existing file
    // untouched.
    if (QFileInfo::exists(target) && !Ask(QStringLiteral("文件%1已存在，是否替换？").arg(name))) return;
    if (Run([&] { out->Commit(); })) Info(QStringLiteral("解压缩文件成功"));
}

// 解密: a Base64 file back into the bill file beside it, read and decoded
// in pieces of some MB.
void Tsjdc::ToolButton3Click() {
    const QString path = ui::GetOpenFileName(this, QString(), QStringLiteral("*.b64 (*.b64)"));
    if (path.isEmpty()) return;
    const bool done = Run([&] {
        QFile in(path);
        // Both error builders are thrown inside Run, which reports them.
        auto unreadable = [&] {
            return files::FileError(QStringLiteral("无法读取文件 %1。").arg(QDir::toNativeSeparators(path)),
                                    in.errorString());
        };
        auto notBase64 = [&](const QString& why) {
            return files::FileError(QStringLiteral("文件 %1 不是Base64编码的文件（%2），没有解密。")
                                        .arg(QDir::toNativeSeparators(path), why));
        };
        if (QString reason; !files::OpenUnreserved(in, QIODevice::ReadOnly, &reason))
            throw files::FileError(QStringLiteral("无法读取文件 %1。").arg(QDir::toNativeSeparators(path)), reason);
        files::FileInPlace out(nontax::WithExtension(path, QStringLiteral(".xml")));
        // the bar counts KB read
        PanelProgress progress(StatusBar1, 20, int(std::min<qint64>(in.size() >> 10, std::numeric_limits<int>::max())));
        // Each read takes at most 4 MiB.
        constexpr qint64 kPiece = qint64(4) << 20;
        // the characters after the last whole group of a piece begin the next
        QByteArray carry;
        qint64 decoded = 0;
        // at is the file offset of the piece, used for the 1-based position in the message. A bad
        // byte at index 10 of the second piece is reported as byte 4194304 + 10 + 1 = 4194315.
        for (qint64 at = 0;; at += kPiece) {
            const QByteArray read = in.read(kPiece);
            if (in.error() != QFileDevice::NoError) throw unreadable();
            if (read.isEmpty()) break;
            // the decoder would turn any other byte into bits of the bill file
            if (const qsizetype wrong = FirstNonBase64(read); wrong >= 0)
                throw notBase64(QStringLiteral("第 %1 个字节不是Base64字符").arg(at + wrong + 1));
            const QByteArray text = carry + read;
            // Only whole groups of four characters are decoded. A carry of 2 plus a full piece of
            // 4194304 gives 4194306 characters, of which 4194304 are decoded and 2 carried.
            const qsizetype whole = text.size() / 4 * 4;
            const QByteArray bytes = nontax::DecodeBase64Groups(text.first(whole));
            out.Write(bytes);
            decoded += bytes.size();
            carry = text.mid(whole);
            // The bar advances by the KB of raw bytes read, matching the maximum set from the file
            // size.
            progress.Advance(int(read.size() >> 10));
        }
        // an empty file, or one too short for a group that makes a byte
        if (decoded == 0) throw notBase64(QStringLiteral("解不出任何内容"));
        // The XML is put in place only after every piece decoded; a throw earlier leaves it
        // uncommitted.
        out.Commit();
    });
    if (done) Info(QStringLiteral("解密文件成功"));
}
