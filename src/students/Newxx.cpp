#include "students/Newxx.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "common/GridExport.h"
#include "platform/xls/XlsReader.h"
#include "common/CascadingPickLists.h"
#include "common/Jd.h"
#include "students/AdmissionImport.h"

Tnewstuinfo* newstuinfo = nullptr;

namespace {

const QString kHint = QStringLiteral("导入新生录取信息，选择T_TDD.DBF文件。新生报到及其它信息选择.XLS文件。");
const QString kNoFile = QStringLiteral("没有选定源数据文件，请重新选定。");
const QString kBadYear = QStringLiteral("收费数据年份应是四位数字，请重新选择。");
const QString kUpdating = QStringLiteral("正在添加和更新信息...");

// Milliseconds between two repaints of a progress display.
constexpr qint64 kPaintEvery = 40;

QRadioButton* Option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The admission import's message: rows read, rows made, and what that means.
QString AdmissionMessage(int read, const students::ImportCounts& counts) {
    QString ending;
    if (counts.made == read && counts.made != 0) ending = QStringLiteral("行数据，导入成功。");
    else if (counts.made == 0 && counts.changed == 0) ending = QStringLiteral("行数据，导入失败，请检查原因。");
    else if (counts.made == 0) ending = QStringLiteral("行数据，已有学生的收费信息已更新。");
    else ending = QStringLiteral("行数据，未导入的学生信息已存在或有错误，请检查。");
    return QStringLiteral("应导入%1行，实际导入%2").arg(read).arg(counts.made) + ending;
}

// A workbook import's message: new register rows, or what else it did.
QString WorkbookMessage(const students::ImportCounts& counts) {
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
    if (newstuinfo == this) newstuinfo = nullptr;
}

QString Tnewstuinfo::PanelText(int panel) const { return panels_[panel]->text(); }

void Tnewstuinfo::FormShow() {
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    ADOQuery1->Close();
}

void Tnewstuinfo::FormClose() {
    RemoveStatusBar();
    ADOQuery1->Close();
}

// 导入学生信息
void Tnewstuinfo::Button1Click() {
    const QString year = ComboBox1->currentText().trimmed();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(year).hasMatch()) {
        Error(kBadYear);
        return;
    }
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
    ADOQuery1->Close();
    if (admission) return ImportAdmissionFiles(path, year);
    ImportWorkbook(RadioButton2->isChecked()   ? students::StudentWorkbook::Registration
                   : RadioButton5->isChecked() ? students::StudentWorkbook::Transfer
                                               : students::StudentWorkbook::Secondary,
                   path, year);
}

bool Tnewstuinfo::Due(bool now) {
    if (!now && painted_.isValid() && painted_.elapsed() < kPaintEvery) return false;
    painted_.start();
    return true;
}

void Tnewstuinfo::RemoveStatusBar() {
    delete ProgressBar1;
    ProgressBar1 = nullptr;
}

void Tnewstuinfo::ShowResult(const QString& sql, const QVariantList& binds, const students::ImportCounts& counts) {
    ADOQuery1->Open(sql, binds);
    // the column saying why a row was left out, when the import left any out
    ADOQuery1->SetFieldVisible(QStringLiteral("说明"), counts.skipped > 0);
    DBGridEh1->Refresh();
}

// The admission files: read whole before anything is written, staged with
// the status bar's progress bar, carried into the ledger in one transaction.
void Tnewstuinfo::ImportAdmissionFiles(const QString& path, const QString& year) {
    students::AdmissionFiles files;
    if (!Run([&] { files = students::ReadAdmissionFiles(path); })) return;
    const int read = files.students.RowCount();
    const int plan = files.plan.RowCount();
    const int batches = files.batches.RowCount();

    RemoveStatusBar();
    ProgressBar1 = new ui::ProgressBar(StatusBar1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(1, 3, 498, 18);
    ProgressBar1->SetStep(1);
    ProgressBar1->setRange(0, read);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->repaint();
    painted_.invalidate();
    int done = 0;
    // the students, then the plan, then the batches and the four statements
    // (the bar takes its value when it is painted: nothing shows between two paints)
    auto step = [&] {
        if (done == read) ProgressBar1->setRange(0, plan);
        if (done == read + plan) ProgressBar1->setRange(0, batches + 4);
        ++done;
        const int value = done <= read ? done : done <= read + plan ? done - read : done - read - plan;
        if (Due(value == ProgressBar1->maximum())) {
            ProgressBar1->setValue(value);
            ProgressBar1->repaint();
        }
    };
    students::ImportCounts counts;
    const bool ok = Write(
        [&] {
            counts = students::ImportAdmissions(*WindowConnection(), files, year, RadioButton4->isChecked(), step);
            ShowResult(students::AdmissionResultSql(), students::AdmissionResultBinds(year), counts);
        },
        {.cleanup = [&] { RemoveStatusBar(); }});
    RemoveStatusBar();
    if (!ok) return ADOQuery1->Close();  // no list of an import that did not happen
    Info(AdmissionMessage(read, counts));
}

// A student workbook: prepared and read in memory with the progress window
// shown and this window disabled, then staged and carried into the
// registers in one transaction.
void Tnewstuinfo::ImportWorkbook(students::StudentWorkbook kind, const QString& path, const QString& year) {
    setEnabled(false);
    ui::ProgressBar* bar = jd->ProgressBar1;
    bar->SetStep(1);
    bar->hide();
    jd->Label1->setText(QStringLiteral("正在进行导入准备,请稍候...."));
    jd->Show();
    bar->setValue(0);
    jd->Refresh();

    std::vector<QStringList> rows;
    if (!Run([&] {
            xls::Workbook book = xls::ReadWorkbook(path);
            students::CleanStudentSheet(book);
            rows = students::ReadStudentSheet(book, kind);
        }))
        return;

    const int total = int(rows.size());
    jd->Label1->setText(QStringLiteral("开始导入数据到原始表。"));
    bar->setValue(0);
    bar->setRange(0, total);
    bar->show();
    jd->Refresh();
    painted_.invalidate();
    auto statements = [&] {
        jd->Label1->setText(kUpdating);
        bar->hide();
        jd->Refresh();
    };
    int n = 0;
    // once per staged row, then once after each part of the statements
    // (the count and the bar are set when they are painted: nothing shows between two paints)
    auto step = [&] {
        if (n >= total) {
            if (Due(false)) jd->Refresh();
            return;
        }
        ++n;
        if (n < total && !Due(false)) return;
        jd->Label1->setText(QStringLiteral("导入第%1条记录").arg(n));
        bar->setValue(n);
        if (n == total) statements();
        else jd->Refresh();
    };
    if (total == 0) statements();

    students::ImportCounts counts;
    if (!Write([&] {
            counts = students::ImportStudentWorkbook(*WindowConnection(), kind, rows, year, step);
            ShowResult(students::StudentResultSql(kind), students::StudentResultBinds(kind, year), counts);
        }))
        return ADOQuery1->Close();
    setEnabled(true);
    jd->Close();
    Info(WorkbookMessage(counts));
}

// 输出表格信息
void Tnewstuinfo::Button4Click() {
    QString path = ui::GetSaveFileName(this, QString(), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        ui::Message(QStringLiteral("没有正确的文件名。"), QStringLiteral("信息"), ui::Icon::Error, ui::Buttons::Ok, this);
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    Run([&] { xls::ExportGrid(*DBGridEh1, path); });
}

// 退出
void Tnewstuinfo::Button3Click() { close(); }
