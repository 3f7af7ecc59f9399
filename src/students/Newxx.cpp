/*
 * Imports a new grade's students and shows what the import left for the operator to check.
 * Button1Click checks the fee year, asks for a file and dispatches on the chosen item. Admission
 * dBASE files go to ImportAdmissionFiles, which shows a bar on the status bar and leaves the
 * window enabled. Workbooks go to ImportWorkbook, which uses the progress window. Both read and
 * screen before anything is written, then run the student steps with ResultStep appended in one
 * write, so the grid is refilled only after the staging and carry-over steps have run.
 * Button4Click exports whatever the grid holds.
 */
#include "students/Newxx.h"

#include <QDate>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "common/GridExport.h"
#include "common/ReportExport.h"
#include "platform/xls/XlsReader.h"
#include "common/CascadingPickLists.h"
#include "students/AdmissionImport.h"

// The open window, if any; the destructor clears it only while it still points at that window.
Tnewstuinfo* newstuinfo = nullptr;

namespace {

const QString kHint = QStringLiteral("导入新生录取信息，选择T_TDD.DBF文件。新生报到及其它信息选择.XLS文件。");
const QString kNoFile = QStringLiteral("没有选定源数据文件，请重新选定。");
const QString kBadYear = QStringLiteral("收费数据年份应是四位数字，请重新选择。");
const QString kNothingImported = QStringLiteral("导入失败，没有导入任何数据。");
QRadioButton* Option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The admission import's message: rows read, rows made, and what that means.
QString AdmissionMessage(int read, const students::ImportCounts& counts) {
    // The order of the tests matters: read 120 and made 120 is a success, but read 0 and made 0
    // falls to the failure case. Made 0 and changed 5 says existing students were updated, and
    // made 80 of 120 says the rest exist or have errors.
    QString ending;
    if (counts.made == read && counts.made != 0) ending = QStringLiteral("行数据，导入成功。");
    else if (counts.made == 0 && counts.changed == 0) ending = QStringLiteral("行数据，导入失败，请检查原因。");
    else if (counts.made == 0) ending = QStringLiteral("行数据，已有学生的收费信息已更新。");
    else ending = QStringLiteral("行数据，未导入的学生信息已存在或有错误，请检查。");
    return QStringLiteral("应导入%1行，实际导入%2").arg(read).arg(counts.made) + ending;
}

// A workbook import's message: new register rows, or what else it did.
QString WorkbookMessage(const students::ImportCounts& counts) {
    // New rows take precedence: made 3 and changed 10 reports the 3 imported.
    if (counts.made > 0) return QStringLiteral("共导入%1行数据，导入成功。").arg(counts.made);
    if (counts.changed > 0) return QStringLiteral("未导入新学生，已有学生的信息已更新。");
    return QStringLiteral("未导入数据，导入失败，请检查原因。");
}

}  // namespace

Tnewstuinfo::Tnewstuinfo(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("学生信息导入"));
    Place(ui::Placement::CentreOnScreen, {696, 527});

    Label1 = new QLabel(QStringLiteral("收费数据年份："), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    // Editable without insertion, so a typed year is used as it stands and is never added to the
    // list; Button1Click validates it.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(110);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);

    GroupBox2 = new QGroupBox(QStringLiteral("导入项目"), this);
    RadioButton1 = Option(GroupBox2, "RadioButton1", QStringLiteral("新生录取信息"));
    RadioButton2 = Option(GroupBox2, "RadioButton2", QStringLiteral("新生报到信息"));
    RadioButton5 = Option(GroupBox2, "RadioButton5", QStringLiteral("三二转段生信息"));
    RadioButton6 = Option(GroupBox2, "RadioButton6", QStringLiteral("中专学生信息"));
    auto* kinds = new QHBoxLayout(GroupBox2);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton5, RadioButton6}) kinds->addWidget(b);
    GroupBox3 = new QGroupBox(this);
    RadioButton3 = Option(GroupBox3, "RadioButton3", QStringLiteral("汉授"));
    RadioButton4 = Option(GroupBox3, "RadioButton4", QStringLiteral("蒙授"));
    auto* languages = new QHBoxLayout(GroupBox3);
    languages->addWidget(RadioButton3);
    languages->addWidget(RadioButton4);

    GroupBox1 = new QGroupBox(this);
    // The grid is bound to this data set, which only ResultStep opens; every other path closes it.
    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = new ui::Grid(GroupBox1);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->SetDataSet(ADOQuery1);
    ui::GreenTitles(DBGridEh1);
    auto* gridBox = new QVBoxLayout(GroupBox1);
    gridBox->setContentsMargins(4, 4, 4, 4);
    gridBox->addWidget(DBGridEh1);

    auto button = [this](const QString& caption, const char* name, void (Tnewstuinfo::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumSize(150, 30);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    Button1 = button(QStringLiteral("导入学生信息  "), "Button1", &Tnewstuinfo::Button1Click);
    Button4 = button(QStringLiteral("输出表格信息   "), "Button4", &Tnewstuinfo::Button4Click);
    Button3 = button(QStringLiteral("退           出"), "Button3", &Tnewstuinfo::Button3Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Panel 0 shows the hint, and the admission bar is laid over it at x 1 to 499. Panel 1 is read
    // back through PanelText.
    const int widths[2] = {500, 50};
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(panels_[i]);
    }
    panels_[0]->setText(kHint);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(ComboBox1);
    top->addStretch(1);
    auto* options = new QHBoxLayout;
    options->addWidget(GroupBox2, 1);
    options->addWidget(GroupBox3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Button1, Button4, Button3}) {
        buttons->addWidget(b);
        buttons->addStretch(1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
}

Tnewstuinfo::~Tnewstuinfo() {
    // Compared first, so that closing a window other than the registered one leaves the pointer
    // alone.
    if (newstuinfo == this) newstuinfo = nullptr;
}

// The panel must be 0 or 1; panels_ has no other entries.
QString Tnewstuinfo::PanelText(int panel) const { return panels_[panel]->text(); }

void Tnewstuinfo::FormShow() {
    // The current calendar year is set as edit text, so it is the default even when it lies
    // outside 2008 to 2099.
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    // The grid starts empty each time the window is shown.
    ADOQuery1->Close();
}

void Tnewstuinfo::FormClose() {
    // Drops a bar an unfinished admission import may have left on the status bar.
    RemoveStatusBar();
    ADOQuery1->Close();
}

// 导入学生信息
void Tnewstuinfo::Button1Click() {
    const QString year = ComboBox1->currentText().trimmed();
    // Applied to the trimmed text, so " 2024 " passes while "24" and "2024a" are refused.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(year).hasMatch()) {
        Error(kBadYear);
        return;
    }
    // The file type follows the item: a .dbf for admission, an .xls otherwise.
    const bool admission = RadioButton1->isChecked();
    const QString path =
        admission ? ui::GetOpenFileName(this, QStringLiteral("查找T_TDD.DBF文件"), QStringLiteral("*.dbf (*.dbf)"))
                  : ui::GetOpenFileName(this,
                                        RadioButton6->isChecked() ? QStringLiteral("查找中专学生XLS文档")
                                                                  : QStringLiteral("查找XLS文档"),
                                        QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        Error(kNoFile);
        return;
    }
    if (!Ask(QStringLiteral("确定要导入数据吗？"))) return;
    // The grid shows nothing while the import runs; only the import's result step reopens it.
    ADOQuery1->Close();
    if (admission) return ImportAdmissionFiles(path, year);
    // Secondary is the fallback whenever neither registration nor transfer is checked.
    ImportWorkbook(RadioButton2->isChecked()   ? students::StudentWorkbook::Registration
                   : RadioButton5->isChecked() ? students::StudentWorkbook::Transfer
                                               : students::StudentWorkbook::Secondary,
                   path, year);
}

void Tnewstuinfo::RemoveStatusBar() {
    // Deleting a null pointer does nothing, so this also runs when no bar exists. It is reset so
    // that the runner's bar callback and later calls find none.
    delete ProgressBar1;
    ProgressBar1 = nullptr;
}

// The bar is painted at once, but not twice within a frame of the screen
// (painting it paints the status bar beneath it, a millisecond each time):
// what changes within the frame is painted with the next paint, or as soon
// as the window is idle.
void Tnewstuinfo::PaintStatusBar() {
    // Example: painted at once at 0 ms, a call at 10 ms only queues update(), and a call at 20 ms
    // repaints and restarts the timer.
    constexpr qint64 kFrameMs = 16;
    if (ProgressBar1->isHidden()) return;  // nothing to paint yet
    // An invalid timer, as after the bar is created, always paints at once.
    if (barPainted_.isValid() && barPainted_.elapsed() < kFrameMs) {
        ProgressBar1->update();
        return;
    }
    barPainted_.start();
    ProgressBar1->repaint();
}

common::ImportStep Tnewstuinfo::ResultStep(const QString& sql, const QVariantList& binds, const QStringList& fields,
                                           const students::ImportCounts& counts) {
    // counts is captured by reference: the steps fill it as they run, and it must outlive the
    // step. Both callers keep it alive until their Write returns. When the import kept its own
    // list of rows, the data set is opened with those rows rather than by the query alone.
    return {.run = [=, this, &counts](const std::function<void()>&) {
        if (counts.listed)
            ADOQuery1->OpenWithRows({sql, binds}, fields, *counts.listed);
        else
            ADOQuery1->Open(sql, binds);
        // the column saying why a row was left out, when the import left any out
        ADOQuery1->SetFieldVisible(QStringLiteral("说明"), counts.skipped > 0);
        DBGridEh1->Refresh();
    }};
}

// The admission files: read and screened before anything is written,
// staged with the status bar's progress bar, carried into the ledger in one
// transaction; the window stays enabled.
void Tnewstuinfo::ImportAdmissionFiles(const QString& path, const QString& year) {
    // Each open makes a fresh bar and invalidates the timer, so its first paint happens at once.
    common::ImportRunner run(*this, {.open =
                                         [this] {
                                             RemoveStatusBar();
                                             ProgressBar1 = new ui::ProgressBar(StatusBar1);
                                             ProgressBar1->setObjectName("ProgressBar1");
                                             ProgressBar1->setGeometry(1, 3, 498, 18);
                                             barPainted_.invalidate();
                                         },
                                     .close = [this] { RemoveStatusBar(); },
                                     .bar = [this] { return ProgressBar1; },
                                     .paint = [this] { PaintStatusBar(); },
                                     .disablesWindow = false});
    students::AdmissionFiles files;
    common::ScreenedRows admitted;
    // A failure while reading or screening returns before any step exists, so nothing is written.
    if (!run.Read(QString(), [&] {
            files = students::ReadAdmissionFiles(path);
            admitted = students::ScreenAdmissions(files);
        }))
        return;
    students::ImportCounts counts;
    std::vector<common::ImportStep> steps =
        students::AdmissionSteps(*WindowConnection(), files, admitted, year, RadioButton4->isChecked(), counts);
    steps.push_back(ResultStep(students::AdmissionResultSql(), students::AdmissionResultBinds(year),
                               students::AdmissionResultFields(), counts));
    // no list of an import that did not happen
    if (!run.Write(steps, {.cleanup = [&] { ADOQuery1->Close(); }, .undone = kNothingImported})) return;
    // The expected count is the rows read from the admission file, not the rows kept by screening.
    run.Close(AdmissionMessage(files.students.RowCount(), counts));
}

// A student workbook: prepared, read and screened in memory with the
// progress window shown and this window disabled, then staged and carried
// into the registers in one transaction.
void Tnewstuinfo::ImportWorkbook(students::StudentWorkbook kind, const QString& path, const QString& year) {
    common::ImportRunner run(*this, common::ProgressWindow());
    common::ScreenedRows rows;
    // The whole workbook is read, cleaned and screened inside Read, so a bad file stops here
    // before the transaction.
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] {
            xls::Workbook book = xls::ReadWorkbook(path);
            const int removed = students::CleanStudentSheet(book);
            // The count CleanStudentSheet returns is handed on to the sheet's reading along with
            // the cleaned book.
            rows = students::ScreenStudents(students::ReadStudentSheet(book, kind, removed), kind, year);
        }))
        return;
    students::ImportCounts counts;
    std::vector<common::ImportStep> steps = students::StudentWorkbookSteps(*WindowConnection(), kind, rows, year, counts);
    // The result query depends on the backend, and its binds on the screened rows as well as the
    // kind and year.
    steps.push_back(ResultStep(students::StudentResultSql(kind, WindowConnection()->backend()),
                               students::StudentResultBinds(kind, year, rows), students::StudentResultFields(),
                               counts));
    if (!run.Write(steps, {.cleanup = [&] { ADOQuery1->Close(); }, .undone = kNothingImported})) return;
    // The import's notes are listed before the closing message.
    run.List(counts.notes);
    run.Close(WorkbookMessage(counts));
}

// 输出表格信息
void Tnewstuinfo::Button4Click() {
    const QString path = AskXlsPath(this, QString(), this);
    // An empty path means the operator cancelled, and nothing is written.
    if (path.isEmpty()) return;
    // Exports the grid as displayed, so an unopened grid gives only what it currently shows.
    Run([&] { xls::ExportGrid(*DBGridEh1, path); });
}

// 退出
void Tnewstuinfo::Button3Click() { close(); }
