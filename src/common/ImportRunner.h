#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/ui/Guard.h"

class QLabel;

namespace ui {
class ProgressBar;
class Window;
}  // namespace ui

namespace common {

// One named step of an import, run inside the import's transaction. The
// step calls `tick` once per unit of its work (a row staged, a statement
// run); the bar shows how many of `count` are done.
struct ImportStep {
    QString text = {};      // the progress text while it runs; empty: the text stays
    int count = 0;          // the ticks it makes, the bar's range; 0: no bar
    QString tickText = {};  // the text after tick n, "%1" standing for n ("导入第%1条记录")
    std::function<void(const std::function<void()>& tick)> run = {};
};

// Runs steps one after the other, `tick` (if any) told of every tick: what
// an import does without a window.
void RunSteps(const std::vector<ImportStep>& steps, const std::function<void()>& tick = {});

// Where an import shows its progress: a text (optional) and a bar. `open`
// puts the display on screen with the bar hidden, `close` takes it away.
struct ImportDisplay {
    std::function<void()> open = {};
    std::function<void()> close = {};
    std::function<QLabel*()> label = {};
    std::function<ui::ProgressBar*()> bar = {};
    std::function<void()> paint = {};
    bool disablesWindow = true;  // the window takes no input while it runs
};

// The progress window jd, the importing window disabled meanwhile.
ImportDisplay ProgressWindow();

// An import as every import window runs it:
//
//   common::ImportRunner run(*this, common::ProgressWindow());
//   if (!run.Read("正在进行导入准备,请稍候....", [&] { rows = ReadAndCheck(path); })) return;
//   for (const LeftOut& r : rows.leftOut) run.List(r.Line());
//   if (!run.Write({{.text = "开始导入数据到原始表。", .count = n, .tickText = "导入第%1条记录",
//                    .run = [&](auto tick) { Stage(c, rows, tick); }},
//                   {.text = "正在更新信息...", .run = [&](auto) { Carry(c); }}}))
//       return;
//   run.Close("导入成功。");
//
// The file is read and checked first, outside any transaction; the steps
// run in one transaction on the window's connection, so a failure in any
// of them leaves nothing written. The bar and the text are repainted at
// most every 40 ms (and at the end of each step). The lines listed (rows
// left out, rows imported with a remark) follow the closing message, or the
// failure's message when the import failed.
class ImportRunner {
public:
    ImportRunner(ui::Window& window, ImportDisplay display);
    ~ImportRunner();
    ImportRunner(const ImportRunner&) = delete;
    ImportRunner& operator=(const ImportRunner&) = delete;

    // Reads and checks the file with the display open showing `text`. False
    // when it failed: the error is shown (led by the failure's text, as for
    // Write), the display closed.
    bool Read(const QString& text, const std::function<void()>& read, const ui::Failure& failure = {});
    // A line to list after the closing message.
    void List(const QString& line);
    void List(const QStringList& lines);
    const QStringList& Listed() const { return listed_; }
    // Runs the steps in one transaction. False when one failed: everything
    // is rolled back, the display closed, the window enabled, and one
    // message shown (the failure's message, or else the error, followed by
    // the lines listed).
    bool Write(const std::vector<ImportStep>& steps, const ui::Failure& failure = {});
    // Takes the display away and shows the closing message followed by the
    // lines listed.
    void Close(const QString& message);

private:
    void Open(const QString& text);
    void Finish();
    void Begin(const ImportStep& step);
    void Tick(const ImportStep& step, int done);
    bool Due(bool now);

    ui::Window& window_;
    ImportDisplay display_;
    QStringList listed_;
    QElapsedTimer painted_;
    bool open_ = false;
};

}  // namespace common
