/*
 * Runs the window that brings students' declared accommodation fees for a fee year into the
 * database and posts them. Import reads a workbook, lists the rows it left out, then writes the
 * rest through a progress runner and reopens the saccommodation list. Posting, listing and
 * deleting each act on the fee year in ComboBox1, and listing and deleting also use the import
 * date typed in Edit2. Year() and RefuseYear() are the shared gate: every action that needs a year
 * asks RefuseYear() first and stops when it returns true.
 */
#include "aid/Zsfdr.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "aid/Accommodation.h"
#include "common/CascadingPickLists.h"
#include "common/ImportRunner.h"
#include "common/ReportExport.h"
#include "common/Years.h"
#include "platform/db/Connection.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PickList.h"

// Starts null; nothing in this file assigns it.
Tzsfsb* zsfsb = nullptr;

Tzsfsb::Tzsfsb(QWidget* parent) : ui::Window(parent) {
    setWindowTitle(QStringLiteral("应交住宿费信息导入"));
    // The window is centred on the screen at 772 by 539.
    Place(ui::Placement::CentreOnScreen, {772, 539});

    ToolBar1 = ui::NewToolBar(this);
    ToolButton2 = ui::AddToolButton(ToolBar1, "ToolButton2", QStringLiteral("导入"), QStyle::SP_ArrowDown);
    ToolButton1 = ui::AddToolButton(ToolBar1, "ToolButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolButton4 = ui::AddToolButton(ToolBar1, "ToolButton4", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    // The tooltip says that only rows that could not be posted can be deleted, and that they can
    // then be imported again.
    ToolButton4->setToolTip(QStringLiteral("删除未能记账的数据，可重新导入。"));
    ToolButton6 = ui::AddToolButton(ToolBar1, "ToolButton6", QStringLiteral("记账"), QStyle::SP_DialogApplyButton);
    ToolButton3 = ui::AddToolButton(ToolBar1, "ToolButton3", QStringLiteral("输出"), QStyle::SP_DialogSaveButton);
    ToolButton10 = ui::AddToolButton(ToolBar1, "ToolButton10", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    GroupBox1 = new QGroupBox(this);
    ComboBox1 = ui::NewNamedPickList(GroupBox1, "ComboBox1");
    Edit2 = ui::NewNamedEdit(GroupBox1, "Edit2");
    RadioButton1 = new QRadioButton(QStringLiteral("已记账"), GroupBox1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("未记账"), GroupBox1);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3 = new QRadioButton(QStringLiteral("全部"), GroupBox1);
    RadioButton3->setObjectName("RadioButton3");
    QGridLayout* boxes = ui::LayOutLabelledBoxes(
        GroupBox1, {{QStringLiteral("收费年份："), ComboBox1}, {QStringLiteral("数据导入日期："), Edit2}}, 2);
    auto* modes = new QHBoxLayout;
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) modes->addWidget(b);
    // The three posted-state options share one horizontal row placed in row 0, column 4 of the box
    // grid, beside the two labelled boxes.
    boxes->addLayout(modes, 0, 4);

    ADOQuery1 = new db::DataSet(this);
    DBGridEh1 = ui::NewGreenTitledGrid(this, ADOQuery1);
    StatusBar1 = ui::NewStatusBar(this);
    // The standing hint: before deleting and re-importing, both the fee year and the import date
    // must be chosen.
    StatusText = new QLabel(
        QStringLiteral("对于未能记账的数据删除后可重新导入（注意：必须选择导入年份和导入日期。原始数据必须修改后导入才能正常记账）"),
        StatusBar1);
    StatusText->setFixedWidth(700);
    StatusText->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-family: \"宋体\";"));
    StatusBar1->addWidget(StatusText);

    ui::LayOutStackUnderToolBar(this, ToolBar1, {GroupBox1, DBGridEh1}, StatusBar1);

    connect(ToolButton2, &QToolButton::clicked, this, &Tzsfsb::ToolButton2Click);
    connect(ToolButton1, &QToolButton::clicked, this, &Tzsfsb::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tzsfsb::ToolButton4Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tzsfsb::ToolButton6Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tzsfsb::ToolButton3Click);
    connect(ToolButton10, &QToolButton::clicked, this, &Tzsfsb::ToolButton10Click);
}

void Tzsfsb::FormShow() {
    // Defaults to today's date in year-month-day form, which is the form the import's date check
    // asks for, e.g. 2013-09-01.
    Edit2->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Offers the years 2008 to 2099, then puts the current year into the editable text, so Year()
    // starts out valid.
    RefillYears(ComboBox1, 2008, 2099);
    ComboBox1->setEditText(QString::number(QDate::currentDate().year()));
    // 全部 starts checked, so the first 查询 lists both posted and unposted rows.
    RadioButton3->setChecked(true);
}

void Tzsfsb::FormClose() { ui::CloseDataSets(this); }

void Tzsfsb::ToolButton10Click() { close(); }

// Trimmed, so a typed "2013 " counts as "2013".
QString Tzsfsb::Year() const { return ui::Trimmed(ComboBox1->currentText()); }

// Returns true after telling the operator to choose a year, and false when the text is four
// digits; callers return on true.
bool Tzsfsb::RefuseYear() {
    if (IsFourDigitYear(Year())) return false;
    Info(QStringLiteral("请选择收费年份。"));
    return true;
}

// --- import

void Tzsfsb::ToolButton2Click() {
    // The cheap checks run first (year, then date), so the file dialog never opens for input that
    // would be refused anyway.
    if (RefuseYear()) return;
    // An invalid QDate comes back when the text cannot be read as a date; the import then stops
    // before asking for a file.
    const QDate date = aid::ImportDate(Edit2->text());
    if (!date.isValid()) {
        Info(QStringLiteral("数据导入日期应写作“年-月-日”，如2013-09-01。"));
        return;
    }
    const QString path = ui::GetOpenFileName(this, QStringLiteral("打开"), QStringLiteral("*.xls (*.xls)"));
    if (path.isEmpty()) {
        Error(QStringLiteral("没有选定源数据文件，请重新选定。"));
        return;
    }
    if (!Ask(QStringLiteral("确定要导入数据吗？"))) return;
    common::ImportRunner run(*this, common::ProgressWindow());
    aid::Declarations read;
    // When reading fails, Read returns false and nothing is written.
    if (!run.Read(QStringLiteral("正在进行导入准备,请稍候...."), [&] { read = aid::ReadDeclarations(path); })) return;
    // Rows the reader set aside are listed in the runner's window and are not imported.
    for (const common::LeftOutRow& r : read.leftOut) run.List(r.Line());
    const std::vector<aid::Declaration>& rows = read.rows;
    const QString year = Year();
    // Two steps: the first ticks once per row as it imports them under the chosen year and date;
    // the second only shows its text. A failed write returns with the runner's own report.
    if (!run.Write({{.text = QStringLiteral("开始导入数据到原始表。"),
                     .count = int(rows.size()),
                     .tickText = QStringLiteral("导入第%1条记录"),
                     .run = [&](const auto& tick) { aid::ImportDeclarations(*WindowConnection(), rows, year, date, tick); }},
                    {.text = QStringLiteral("正在更新住宿费数据信息...")}}))
        return;
    // Zero rows is checked only after the write; the runner then closes with the failure message.
    if (rows.empty()) {
        run.Close(QStringLiteral("没有导入学生住宿费申报信息，导入失败。"));
        return;
    }
    Run([&] {
        ADOQuery1->Close();
        // Lists every saccommodation row ordered by xid, not only this year's, so the new rows are
        // shown among the earlier ones.
        ADOQuery1->Open("select schoolyear \"收费年份\", paydate \"导入日期\", idnum \"身份证号\", stuname \"姓名\", "
                        "accommodationstandard \"申报住宿费标准\" from saccommodation order by xid");
    });
    run.Close(QStringLiteral("共导入%1行数据，导入成功。").arg(rows.size()));
}

// --- posting

void Tzsfsb::ToolButton6Click() {
    if (RefuseYear()) return;
    int written = 0;
    // PostDeclarations returns how many rows it wrote; when it fails, the operator is told that
    // nothing was posted this time.
    if (!Write([&] { written = aid::PostDeclarations(*WindowConnection(), Year()); },
               {.message = QStringLiteral("记账失败。"), .undone = QStringLiteral("记账失败，本次没有记账任何住宿费数据。")}))
        return;
    // Zero posted rows means no declaration matched a student record, which is reported as an
    // error rather than as success.
    if (written == 0) {
        Error(QStringLiteral("在学生信息表中未找到与住宿申报匹配的数据。"));
        return;
    }
    Info(QStringLiteral("记账完成。"));
}

// --- list, delete, output

void Tzsfsb::ToolButton1Click() {
    // Maps the options to 1 for posted, 0 for unposted and -1 for all, the value DeclarationList
    // takes.
    const int posted = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 0 : -1;
    Run([&] {
        ADOQuery1->Close();
        // The import date goes to DeclarationList untrimmed.
        ADOQuery1->Open(aid::DeclarationList(posted, Year(), Edit2->text()));
    });
}

void Tzsfsb::ToolButton4Click() {
    // Deletes only the unposted rows of this year and import date; the message shows the date
    // trimmed.
    if (!Write([&] { aid::DeleteUnposted(*WindowConnection(), Year(), Edit2->text()); })) return;
    Info(QStringLiteral("已删除导入年份为%1年，导入日期为%2的未记账数据").arg(Year(), ui::Trimmed(Edit2->text())));
}

void Tzsfsb::ToolButton3Click() {
    // Writes the grid as it stands, including whatever filter the last 查询 or import left in it.
    Run([&] { ExportPlainGrid(this, *DBGridEh1); });
}
