/*
 * Holds the window table, which ties each window name to its caption, the menu item and tool
 * button that open it, a factory and a full-rights flag. CreateWindows builds each window that has
 * a factory once, registers it under its name and records the creation order. DestroyWindows
 * deletes the windows in reverse order, then resets every program-wide pointer the factories set.
 * The program directory is also kept here, falling back to the executable's directory.
 */
#include "shell/Windows.h"

#include <QCoreApplication>
#include <QHash>

#include "aid/Dkfp.h"
#include "aid/Zsf.h"
#include "aid/Zsfdr.h"
#include "aid/Zxdk.h"
#include "aid/Zxj.h"
#include "bank/Dbsfsj.h"
#include "bank/Dkxg.h"
#include "bank/Jfjz.h"
#include "bank/Kfxx.h"
#include "bank/Plsf.h"
#include "bank/Wydk.h"
#include "bank/Yhkbd1.h"
#include "bank/Yhkcx.h"
#include "bank/Yhscwj.h"
#include "cashdesk/Sfyw.h"
#include "cashdesk/Tf.h"
#include "cashdesk/Tfcx.h"
#include "cashdesk/Tfprn.h"
#include "cashdesk/Xjsf.h"
#include "common/Jd.h"
#include "common/WindowRegistry.h"
#include "nontax/Dcdz.h"
#include "nontax/Fx1.h"
#include "nontax/Jkfs.h"
#include "nontax/Sjdc.h"
#include "queries/Dkfpsx.h"
#include "queries/Rqtj.h"
#include "queries/RqtjPrint.h"
#include "queries/Sfcx.h"
#include "queries/Sftj.h"
#include "queries/Sftz.h"
#include "queries/Tzcx.h"
#include "queries/Xgsfz.h"
#include "reference/Bmsz.h"
#include "reference/Bxsz.h"
#include "reference/Czxm.h"
#include "reference/Profession.h"
#include "reference/Sfbzsz.h"
#include "reference/Stuclass.h"
#include "reference/Szclasss.h"
#include "reference/Xlcc.h"
#include "reference/Xxzt1.h"
#include "shell/Bf.h"
#include "shell/Users.h"
#include "shell/Usersetup1.h"
#include "students/Bgxxzt.h"
#include "students/Newxx.h"
#include "students/Sfbzxg.h"
#include "students/Stucx.h"
#include "students/Xxztbgcx1.h"

namespace shell {
namespace {

// Names in creation order; DestroyWindows takes them from the end so that windows are deleted in
// reverse.
QList<QString>& Order() {
    static QList<QString> order;
    return order;
}
// Empty means that ProgramDir falls back to the executable's directory.
QString& Dir() {
    static QString dir;
    return dir;
}
// One entry per window made, each resetting that window's program-wide pointer to null.
QList<std::function<void()>>& Clearers() {
    static QList<std::function<void()>> clearers;
    return clearers;
}

// Creates the window as the program-wide object of its name.
template <typename T>
std::function<QWidget*()> Make(T*& global) {
    // The lambda captures a reference to the global pointer, so calling it both creates the window
    // and sets that global. It also queues a clearer that DestroyWindows runs later.
    return [&global]() -> QWidget* {
        global = new T;
        Clearers() << [&global] { global = nullptr; };
        return global;
    };
}

}  // namespace

const QList<WindowEntry>& WindowTable() {
    // Table order matters: CreateWindows builds windows in this order, and WindowOpenedBy returns
    // the first match. "sfcl" has no factory, so CreateWindows skips it. The third and fourth
    // fields name the opening menu item and tool button; an empty field means no control of that
    // kind opens the window.
    static const QList<WindowEntry> table = {
        {"sfcl", "澜岳学院计财处收费管理系统", "", "", {}},  // made by start-up itself
        {"bm", "学院部系设置", "N6", "", Make(bm)},
        {"zysz", "专业设置", "N11", "", Make(zysz)},
        {"sfbz", "收费标准设置", "N7", "", Make(sfbz)},
        {"stuinto", "学生信息查询修改", "N13", "ToolButton4", Make(stuinto)},
        {"plsf", "批量收费数据导入", "N9", "ToolButton1", Make(plsf)},
        {"newstuinfo", "学生信息导入", "N8", "", Make(newstuinfo)},
        {"yhscdr", "银行卡文件导入", "", "", Make(yhscdr)},
        {"classsz", "班级设置", "N20", "", Make(classsz)},
        {"dbsfsj", "单笔收费数据导入", "N10", "ToolButton2", Make(dbsfsj)},
        {"sfbzxg", "收费标准修改", "N21", "", Make(sfbzxg)},
        {"sfcx", "收费信息查询", "N18", "ToolButton6", Make(sfcx)},
        {"sftj", "收费统计", "N14", "ToolButton5", Make(sftj)},
        {"jfjz", "网银代扣记账", "N22", "ToolButton3", Make(jfjz)},
        {"zxdk", "助学贷款数据导入", "N23", "", Make(zxdk)},
        {"sjdc", "收费数据导出", "N30", "ToolButton9", Make(sjdc), true},
        {"xjcc", "收费类别设置", "N16", "", Make(xjcc)},
        {"xmsz", "收费项目设置", "N17", "", Make(xmsz)},
        {"wydk", "网银代扣信息查询", "N24", "", Make(wydk)},
        {"xjsf", "现金收费查询", "N25", "", Make(xjsf)},
        {"dwbhsz", "单位编码和区划编码设置", "N26", "", Make(dwbhsz)},
        {"dkfp", "贷款分配", "N28", "", Make(dkfp)},
        {"stucls", "学生类别设置", "N27", "", Make(stucls)},
        {"xxzt", "学习状态设置", "N29", "", Make(xxzt)},
        {"xgsfz", "修改身份证号", "", "", Make(xgsfz)},
        {"jd", "进度", "", "", Make(jd)},
        {"tf", "退费业务", "N32", "", Make(tf)},
        {"tfcx", "日常退费数据查询", "N33", "", Make(tfcx)},
        {"tfprn", "打印退费单据", "", "", Make(tfprn)},
        {"rqtj", "收费汇总统计", "N45", "", Make(rqtj)},
        {"sfprn1", "收费汇总表打印", "", "", Make(sfprn1)},
        {"yhkbd", "银行卡变动处理", "N48", "", Make(yhkbd)},
        {"userReg", "收费系统登录", "", "", Make(userReg)},
        {"usersetup", "操作员及权限设置", "N50", "", Make(usersetup)},
        {"yhk", "银行卡变更查询条件", "", "", Make(yhk)},
        {"sffx", "收费统计分析", "N49", "ToolButton10", Make(sffx)},
        {"jkfs", "缴款方式选择", "", "", Make(jkfs)},
        {"kfxx", "导出上传银行扣费信息", "N31", "", Make(kfxx), true},
        {"xxztbg", "变更学习状态", "", "", Make(xxztbg)},
        {"xxztbgcx1", "学生学习状态变更查询", "N51", "", Make(xxztbgcx1)},
        {"dkfpsx", "贷款分配顺序", "", "", Make(dkfpsx)},
        {"zsfsb", "应交住宿费信息导入", "N52", "", Make(zsfsb), true},
        {"dkxg", "银行代扣信息修改", "", "", Make(dkxg)},
        {"sftz", "收费调账", "N5", "", Make(sftz), true},
        {"tzcx", "调账数据查询", "N56", "", Make(tzcx)},
        {"bfhf", "数据库备份与恢复", "N60", "", Make(bfhf)},
        {"dcdz", "非税导出数据对账", "N57", "", Make(dcdz), true},
        {"gczsf", "高层住宿费收费情况", "N62", "", Make(gczsf), true},
        {"sfyw", "收费业务", "N12", "ToolButton7", Make(sfyw), true},
        {"zxj", "学生奖助学金管理", "N47", "", Make(zxj)},
    };
    return table;
}

const WindowEntry* WindowOpenedBy(const QString& control) {
    // An empty name returns null at once, so windows with an empty menu or tool field are never
    // matched by an empty control name.
    if (control.isEmpty()) return nullptr;
    for (const WindowEntry& e : WindowTable())
        if (e.menu == control || e.tool == control) return &e;
    return nullptr;
}

void RegisterMainWindow(QWidget* window) {
    RegisterWindow("sfcl", window);
}

void CreateWindows() {
    for (const WindowEntry& e : WindowTable()) {
        // Entries without a factory, and names already registered, are skipped, so a repeated call
        // builds nothing twice. The table caption is used only when the window has set no title of
        // its own.
        if (!e.create || ::FindWindow(e.name)) continue;
        QWidget* w = e.create();
        w->setObjectName(e.name);
        if (w->windowTitle().isEmpty()) w->setWindowTitle(e.caption);
        RegisterWindow(e.name, w);
        Order() << e.name;
    }
}

void DestroyWindows() {
    while (!Order().isEmpty()) {
        const QString name = Order().takeLast();
        QWidget* w = ::FindWindow(name);
        // The window is unregistered before it is deleted, so a lookup made while it is being
        // destroyed no longer finds it.
        RegisterWindow(name, nullptr);
        delete w;
    }
    // The main window is only unregistered; the globals are cleared after every window has been
    // deleted.
    RegisterWindow("sfcl", nullptr);  // its owner destroys it
    for (const auto& clear : Clearers()) clear();
    Clearers().clear();
}

QWidget* FindWindow(const QString& name) { return ::FindWindow(name); }

// True for entries that have a factory and for "sfcl"; false for names not in the table.
bool IsBuilt(const QString& name) {
    for (const WindowEntry& e : WindowTable())
        if (e.name == name) return bool(e.create) || name == "sfcl";
    return false;
}

QString ProgramDir() { return Dir().isEmpty() ? QCoreApplication::applicationDirPath() : Dir(); }
void SetProgramDir(const QString& dir) { Dir() = dir; }

}  // namespace shell
