#pragma once
// The program's one dialog: messages, yes/no questions, text input, and the confirmation and progress of
// the copy and delete tasks, which run inside it.
#include "ui/MCButtons.h"
#include "ui/toolkit/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class TForm2 : public tk::TWindow {
  public:
    tk::TTextBox Edit1;

    void FormPaint();
    void InitWindow(std::int8_t WT, std::int8_t PT);
    void FormCreate();
    void FormDestroy();
    void FormMouseMove(int X, int Y);
    void FormMouseDown(tk::MouseButton Button, int X, int Y);
    void FormKeyDown(WORD Key);
    void Edit1KeyPress(wchar_t& Key);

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
};

// Window types and pending tasks of InitWindow.
enum : std::int8_t { wtMessage = 1, wtTask = 2, wtQuestion = 3, wtInput = 4 };
enum : std::int8_t { ptNone = 0, ptDelete = 1, ptCopy = 2 };
// Results of the modal show.
enum : int { resultOK = 1, resultYes = 2, resultNo = -1 };

extern std::unique_ptr<TForm2> Form2;
extern std::int8_t windowType;
extern std::int8_t pendingTask;
extern std::int8_t progressPercent;
extern std::int64_t progressTotal;
extern std::int64_t progressDone;
extern std::wstring dialogText;
extern std::wstring taskSource;
extern std::wstring taskTarget;
extern std::unique_ptr<TMCButtons> dialogButtons;
extern bool taskFromDefault;
// The copy task made the folder minecrafts\<taskTarget> itself (false when it was taken meanwhile): only then
// may the command write the new copy's name file into it.
extern bool taskTargetMade;
extern std::unique_ptr<tk::TBitmap> dialogBuffer;
// Number of modal shows of Form2 so far; lets test drivers tell one opening from the next.
extern int dialogOpenings;

// Creates Form2 (hidden) with its buttons and buffer; the shared bitmaps and the font must be loaded.
void createDialog();
void destroyDialog();

void reportProgress(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone);
void drawProgress();
// The repaint half of reportProgress.
void repaintProgress();
void pressDialogButton(bool isKey, WORD Key);
void runCopyTask();
void runDeleteTask();

// The usual three steps: dialogText = text, Form2->InitWindow(WT, PT), show modally; returns the result.
int showDialog(const std::wstring& text, std::int8_t WT, std::int8_t PT = ptNone);
