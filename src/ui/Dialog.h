#pragma once
// The program's one dialog: messages, yes/no questions, text input, and the confirmation and progress of
// the copy and delete tasks, which run inside it.
#include "ui/MCButtons.h"
#include "ui/toolkit/FrameClock.h"
#include "ui/toolkit/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class TResources;

// Window types and pending tasks of InitWindow.
enum : std::int8_t { wtMessage = 1, wtTask = 2, wtQuestion = 3, wtInput = 4 };
enum : std::int8_t { ptNone = 0, ptDelete = 1, ptCopy = 2 };
// Results of the modal show.
enum : int { resultOK = 1, resultYes = 2, resultNo = -1 };

// What a copy or delete task works on, filled by the command that opens the task window, and what it did. It
// stays the command's: the dialog works on it only while the task window it was given to is open.
struct DialogTask {
    // The folder whose tree the task copies or deletes.
    std::wstring taskSource;
    // The name of the new copy's folder in the store.
    std::wstring taskTarget;
    bool taskFromDefault = false;
    // The copy task made the folder minecrafts\<taskTarget> itself (false when it was taken meanwhile): only
    // then may the command write the new copy's name file into it.
    bool taskTargetMade = false;
};

class TForm2 : public tk::TWindow {
  public:
    explicit TForm2(TResources& resources) : resources_(resources) {}

    tk::TTextBox Edit1;

    std::int8_t windowType = 0;
    std::int8_t pendingTask = ptNone;
    std::int8_t progressPercent = 0;
    std::int64_t progressTotal = 0;
    std::int64_t progressDone = 0;
    std::wstring dialogText;
    std::unique_ptr<TMCButtons> dialogButtons;
    std::unique_ptr<tk::TBitmap> dialogBuffer;
    // Number of modal shows so far; lets test drivers tell one opening from the next.
    int dialogOpenings = 0;

    void FormPaint();
    // Configures the dialog for its next opening. A task window works on task, which must outlive the opening:
    // its source is counted now and the task runs on "Tak". Other windows take no task.
    void InitWindow(std::int8_t WT, std::int8_t PT, DialogTask* task = nullptr);
    void FormCreate();
    void FormDestroy();
    void FormMouseMove(int X, int Y);
    void FormMouseDown(tk::MouseButton Button, int X, int Y);
    void FormKeyDown(WORD Key);
    void Edit1KeyPress(wchar_t& Key);

    // The report after every file of a task; repaints and empties the queue only as often as can be seen.
    void reportProgress(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone);
    void drawProgress();
    // The repaint half of reportProgress.
    void repaintProgress();
    void pressDialogButton(bool isKey, WORD Key);
    void runCopyTask();
    void runDeleteTask();
    // The task of the current opening; nullptr when it is no task window.
    const DialogTask* task() const { return task_; }

  protected:
    void onCreate() override;
    void onDestroy() override;
    void onPaint() override;
    void onResize() override;
    void onShow() override;
    void onActivate() override;
    int quitResult() const override;
    void onKeyDown(WORD key) override;
    void onMouseDown(tk::MouseButton button, int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onCloseCommand() override;

  private:
    friend int showTask(const std::wstring& question, DialogTask& task, std::int8_t PT);

    // The tiled background with the dialog's text drawn over it. A task repaints after every file while only
    // its bar and counter change, so the tiles are laid and the text is set once per text and size, and each
    // repaint starts from a copy of this picture.
    struct TextLayer {
        std::unique_ptr<tk::TBitmap> picture;
        const void* source = nullptr;
        std::wstring text;
    };

    void drawBackground(tk::TCanvas& canvas, int width, int height) const;
    void drawTextPicture(tk::TCanvas& canvas, int width, int height) const;
    bool layerIsCurrent(int width, int height) const;
    const tk::TBitmap& textLayer(int width, int height);
    bool isShown(int index) const;
    bool anyButtonShown() const;
    bool onlyProgressChanged() const;
    // InitWindow's work, also for a running task that turns into a message and keeps its task.
    void configure(std::int8_t WT, std::int8_t PT);
    void runTask();
    // A task that failed: the error and "OK" instead of the running text.
    void showFailure(const std::wstring& text);

    TResources& resources_;
    DialogTask* task_ = nullptr;
    TextLayer layer_;
    // Set by a whole repaint of a running task (no button shown, the text in the layer): until something else
    // is painted, the window differs from the next whole repaint only where the counter and the bar are.
    bool taskPictureShown_ = false;
    // Set by a whole repaint of a task's closing state ("OK" over the full bar) while the task still runs:
    // later reports change only the counter and wait for the next frame like the bar's steps.
    bool closingPictureShown_ = false;
    // A report was held back and is not on the screen yet.
    bool reportWaiting_ = false;
    // Where the counter's text ends downwards.
    int counterBottom_ = 0;
    // Reports come after every file, thousands a second. A person sees one picture per display frame and
    // cannot tell input handled a frame or two late; under Wine every emptying of the queue is several round
    // trips to the wineserver and every repaint goes on to the X server, and between file operations both
    // cost far more than the same calls in a loop of their own. So the bar is repainted and the queue emptied
    // together, at most once a frame, and less often while the two would take more than a hundredth of the
    // time, never less often than every 100 ms.
    tk::BudgetThrottle progressFrame_{16, 100, 100};
};

// The program's one dialog, made by createDialog and gone after destroyDialog.
extern std::unique_ptr<TForm2> Form2;

// Creates Form2 (hidden) with its buttons and buffer, lent the look, whose bitmaps and font must be loaded; its
// system window is made at its first opening.
// The store and the launch speak to the user through it once start-up has installed the windows' hosts.
void createDialog(TResources& resources);
void destroyDialog();

// The usual three steps: dialogText = text, Form2->InitWindow(WT, ptNone), show modally; returns the result.
int showDialog(const std::wstring& text, std::int8_t WT);
// The same for a task window over task (PT ptCopy or ptDelete), which holds the task's outcome afterwards.
int showTask(const std::wstring& question, DialogTask& task, std::int8_t PT);
