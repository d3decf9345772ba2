#include "ui/Dialog.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/Resources.h"
#include "ui/toolkit/FrameClock.h"

#include <algorithm>
#include <string>

std::unique_ptr<TForm2> Form2;

namespace {

// Indexes of the four buttons, in the order FormCreate adds them.
enum : int { okButton = 0, yesButton = 1, noButton = 2, cancelButton = 3 };

constexpr tk::TColor kTrackGrey = 0x808080;
constexpr tk::TColor kBarGreen = 8454016;
constexpr tk::TColor kCounterGrey = 14408667;
constexpr tk::TColor kFrameGrey = 10526880;
constexpr tk::TColor kWhite = 0xFFFFFF;
constexpr tk::TColor kEditBackground = 65536;

// The progress bar's track and the file counter above it.
constexpr int kProgressLeft = 100;
constexpr int kTrackRight = 500;
constexpr int kBarTop = 85;
constexpr int kBarBottom = 93;
constexpr int kCounterTop = 69;

// The number of whole tiles, taken to the nearest; a half goes to the even neighbour (12.5 gives 12).
int roundHalfEven(int numerator, int denominator) {
    int quotient = numerator / denominator;
    int twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

} // namespace

// The tiles reach one column and one row past the rounded counts, both bounds included; whatever of them
// falls outside the picture is clipped, as it would be in the window.
void TForm2::drawBackground(tk::TCanvas& canvas, int width, int height) const {
    const tk::TBitmap& bmpBG = resources_.bmpBG;
    if (bmpBG.empty()) return;
    const int columns = roundHalfEven(width, bmpBG.width());
    const int rows = roundHalfEven(height, bmpBG.height());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            canvas.draw(c * bmpBG.width(), r * bmpBG.height(), bmpBG);
}

bool TForm2::layerIsCurrent(int width, int height) const {
    return layer_.picture && layer_.picture->width() == width && layer_.picture->height() == height &&
           layer_.source == resources_.bmpBG.bits() && layer_.text == dialogText;
}

// The tiled background with the dialog's text over it.
void TForm2::drawTextPicture(tk::TCanvas& canvas, int width, int height) const {
    drawBackground(canvas, width, height);
    canvas.Font.Name = L"Minecraft";
    canvas.Font.Color = kWhite;
    canvas.Font.Size = 14;
    canvas.Brush.Style = tk::BrushStyle::Clear;
    // The text has the lines above what the window shows below it: the counter, the text box, the buttons.
    const int below = windowType == wtTask ? kCounterTop : windowType == wtInput ? 64 : 112;
    drawDialogText(dialogText, canvas, 25, 25, width - 50, 20, (below - 25) / 20);
}

const tk::TBitmap& TForm2::textLayer(int width, int height) {
    if (!layerIsCurrent(width, height)) {
        layer_.picture = std::make_unique<tk::TBitmap>(width, height);
        drawTextPicture(layer_.picture->canvas(), width, height);
        layer_.source = resources_.bmpBG.bits();
        layer_.text = dialogText;
    }
    return *layer_.picture;
}

bool TForm2::isShown(int index) const {
    return index >= 0 && index < dialogButtons->ButtonsCount && dialogButtons->Buttons[index].Visible;
}

bool TForm2::anyButtonShown() const {
    for (int i = 0; i < dialogButtons->ButtonsCount; ++i)
        if (isShown(i)) return true;
    return false;
}

namespace {

// The dialog whose task is walking its tree, for the walk's reports; nullptr between walks.
TForm2* runningDialog = nullptr;

// The folder walks take a plain function; the report goes to the dialog whose task is running.
void reportToDialog(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    if (runningDialog) runningDialog->reportProgress(percent, filesTotal, filesDone);
}

// Makes dialog the one the reports go to while it lives.
class RunningTask {
  public:
    explicit RunningTask(TForm2& dialog) : outer_(runningDialog) { runningDialog = &dialog; }
    ~RunningTask() { runningDialog = outer_; }
    RunningTask(const RunningTask&) = delete;
    RunningTask& operator=(const RunningTask&) = delete;

  private:
    TForm2* outer_;
};

} // namespace

void TForm2::runTask() {
    // From here until "OK" appears no button is visible, so the presses that the progress reports deliver
    // find nothing to press and the task cannot start again from inside itself.
    dialogButtons->Buttons[yesButton].Visible = false;
    dialogButtons->Buttons[noButton].Visible = false;
    // What the window system costs now is measured afresh for every task.
    progressFrame_.reset();
    if (task_) {
        const RunningTask running(*this);
        if (pendingTask == ptDelete)
            runDeleteTask();
        else if (pendingTask == ptCopy)
            runCopyTask();
    }
    // The closing text and "OK" show as soon as the bytes reach 100 percent, which can be before the last
    // (empty) files are handled; an "OK" pressed then must not close the error of a file that failed after.
    if (windowType == wtMessage) setModalResult(0);
    if (progressPercent != 100)
        reportProgress(100, progressTotal, progressTotal);
    else if (reportWaiting_)
        FormPaint(); // the last files' counter, held back after an early full bar
}

void createDialog(TResources& resources) {
    Form2 = std::make_unique<TForm2>(resources);
    // Its system window waits for the first opening: most runs never open the dialog, and under Wine a second
    // window made before the main window's first picture holds that picture back.
    Form2->createWhenNeeded(tk::FrameStyle::Dialog, 600, 160);
}

void destroyDialog() {
    if (!Form2) return;
    Form2->destroy();
    Form2.reset();
}

void TForm2::FormCreate() {
    setCaption(tk::Application.Title);
    dialogBuffer = std::make_unique<tk::TBitmap>(clientWidth(), clientHeight());

    Edit1.create(*this, 128, 65, 353, 32);
    Edit1.setFont(L"Minecraft", 18, kWhite);
    // A Windows colour value: blue 1, all but black.
    Edit1.setBackground(kEditBackground);
    Edit1.setLeft(clientWidth() / 2 - Edit1.width() / 2);
    Edit1.onKeyDown = [this](WORD key) { FormKeyDown(key); };
    Edit1.onKeyPress = [this](wchar_t& key) { Edit1KeyPress(key); };

    dialogButtons = std::make_unique<TMCButtons>();
    dialogButtons->useBitmapsOf(resources_);
    const struct {
        const wchar_t* caption;
        int x;
    } buttons[] = {{L"OK", 0}, {L"Tak", 125}, {L"Nie", 325}, {L"Anuluj", 325}};
    for (const auto& b : buttons) {
        int index = dialogButtons->add(b.caption, 0, 112);
        dialogButtons->Buttons[index].Width = 150;
        dialogButtons->Buttons[index].X = b.x;
    }
}

void TForm2::FormDestroy() {
    dialogBuffer.reset();
    dialogButtons.reset();
    layer_ = TextLayer{};
    taskPictureShown_ = false;
    closingPictureShown_ = false;
    reportWaiting_ = false;
    counterBottom_ = 0;
}

void TForm2::InitWindow(std::int8_t WT, std::int8_t PT, DialogTask* task) {
    task_ = WT == wtTask ? task : nullptr;
    configure(WT, PT);
}

void TForm2::configure(std::int8_t WT, std::int8_t PT) {
    if (!dialogButtons) return;
    // The first opening makes the system window, before anything is placed on it or painted for it.
    makeHandle();
    std::vector<MCButton>& buttons = dialogButtons->Buttons;
    for (MCButton& b : buttons)
        b.Visible = false;
    Edit1.hide();
    Edit1.setText(L"");
    progressPercent = 0;
    progressDone = 0;
    progressTotal = 0;
    windowType = WT;
    pendingTask = PT;

    switch (windowType) {
    case wtMessage:
        buttons[okButton].Visible = true;
        buttons[okButton].X = 225;
        break;
    case wtTask: {
        std::int64_t bytes = 0; // only the file count is shown
        // Counted as the task will walk it, so the first report carries the same total.
        if (task_ && PT == ptDelete)
            measureDeleteTree(task_->taskSource, bytes, progressTotal);
        else if (task_)
            measureDir(task_->taskSource, bytes, progressTotal);
        buttons[yesButton].Visible = true;
        buttons[noButton].Visible = true;
        buttons[okButton].X = 225;
        break;
    }
    case wtQuestion:
        buttons[yesButton].Visible = true;
        buttons[noButton].Visible = true;
        break;
    case wtInput:
        buttons[okButton].Visible = true;
        buttons[cancelButton].Visible = true;
        buttons[okButton].X = 125;
        Edit1.show();
        break;
    default:
        break;
    }

    // Over the centre of the main window; the start-up messages come while it is still being made, so those take
    // the centre of the screen, which is its centre too.
    int newLeft, newTop;
    // A minimised main window sits off screen or on the task bar; the dialog then takes the screen's centre.
    const tk::TWindow* main = tk::Application.MainForm;
    if (main && main != this && main->handle() && !main->minimized()) {
        newLeft = main->left() + main->width() / 2 - width() / 2;
        newTop = main->top() + main->height() / 2 - height() / 2;
    } else {
        newLeft = tk::screenWidth() / 2 - width() / 2;
        newTop = tk::screenHeight() / 2 - height() / 2;
    }
    setPosition(newLeft, newTop);

    FormPaint();
}

void TForm2::FormPaint() {
    // A paint or resize before FormCreate has run finds nothing to draw with and draws nothing.
    if (!dialogBuffer || !dialogButtons) return;
    tk::TCanvas& canvas = dialogBuffer->canvas();
    // Only a task repaints often with the same text; keeping a copy of any other text (a name of megabytes in a
    // question) would cost a comparison of it at every hover.
    if (windowType == wtTask)
        canvas.draw(0, 0, textLayer(clientWidth(), clientHeight()));
    else
        drawTextPicture(canvas, clientWidth(), clientHeight());

    if (windowType == wtTask) {
        drawProgress();
    } else if (windowType == wtInput) {
        canvas.Pen.Color = kFrameGrey;
        canvas.Pen.Width = 2;
        canvas.Brush.Style = tk::BrushStyle::Clear;
        canvas.rectangle(Edit1.left() - 1, Edit1.top() - 1, Edit1.left() + Edit1.width() + 2,
                         Edit1.top() + Edit1.height() + 2);
    }

    dialogButtons->drawButtons(canvas);
    blit(*dialogBuffer);
    taskPictureShown_ = windowType == wtTask && !anyButtonShown();
    closingPictureShown_ = windowType == wtTask && pendingTask == ptNone && isShown(okButton);
    reportWaiting_ = false;
}

void TForm2::FormMouseMove(int X, int Y) {
    if (dialogButtons && dialogButtons->checkColision(X, Y)) FormPaint();
}

void TForm2::FormMouseDown(tk::MouseButton, int, int) {
    // Any button, anywhere: the hover state of the last movement decides what is pressed.
    pressDialogButton(false, 0);
}

void TForm2::FormKeyDown(WORD Key) {
    if (Key == VK_RETURN || Key == VK_ESCAPE) pressDialogButton(true, Key);
}

void TForm2::Edit1KeyPress(wchar_t& Key) {
    // Dropped here, so the text box neither takes them nor answers them with a beep.
    if (Key == 13 || Key == 27) Key = 0;
}

void TForm2::onCreate() {
    FormCreate();
}
void TForm2::onDestroy() {
    FormDestroy();
}
void TForm2::onPaint() {
    FormPaint();
}
// Hidden, the dialog shows nothing: InitWindow paints it before every show, and the show paints it again.
void TForm2::onResize() {
    if (visible()) FormPaint();
}

void TForm2::onShow() {
    ++dialogOpenings;
    onActivate();
}

// Also after a switch to another program and back: the keys go where the opening put them.
void TForm2::onActivate() {
    if (Edit1.visible())
        Edit1.setFocus();
    else
        setFocus();
}

// Told to quit while open: the answer Escape would give, so no command reads it as "OK" or "Tak". A running
// task shows no button; its window is left with the result of "OK", as every task window is.
int TForm2::quitResult() const {
    if (isShown(noButton) || isShown(cancelButton)) return resultNo;
    return resultOK;
}

void TForm2::onKeyDown(WORD key) {
    FormKeyDown(key);
}
void TForm2::onMouseDown(tk::MouseButton button, int x, int y) {
    FormMouseDown(button, x, y);
}
void TForm2::onMouseMove(int x, int y) {
    FormMouseMove(x, y);
}

// Alt+F4 and the like answer as Escape would; while a task runs no button is visible, so nothing happens.
void TForm2::onCloseCommand() {
    pressDialogButton(true, VK_ESCAPE);
}

void TForm2::drawProgress() {
    if (!dialogBuffer) return;
    tk::TCanvas& canvas = dialogBuffer->canvas();
    canvas.Brush.Style = tk::BrushStyle::Solid;
    canvas.Brush.Color = kTrackGrey;
    canvas.fillRect(RECT{kProgressLeft, kBarTop, kTrackRight, kBarBottom});
    canvas.Brush.Color = kBarGreen;
    // A tree that grew after it was measured reports more than 100 percent, and its 8 bits may read as less
    // than 0; the bar stays within its track.
    const int shown = std::clamp<int>(progressPercent, 0, 100);
    canvas.fillRect(RECT{kProgressLeft, kBarTop, kProgressLeft + 4 * shown, kBarBottom});

    canvas.Brush.Style = tk::BrushStyle::Clear;
    canvas.Font.Name = L"Minecraft";
    canvas.Font.Size = 8;
    canvas.Font.Color = kCounterGrey;
    const std::wstring counter = std::to_wstring(progressDone) + L" / " + std::to_wstring(progressTotal);
    canvas.textOut(kProgressLeft, kCounterTop, counter);
    // The cell height is the font's, the same for every count; measured once, as each report costs.
    if (counterBottom_ == 0) counterBottom_ = kCounterTop + canvas.textExtent(counter).cy;

    if (progressPercent != 100) return;
    dialogButtons->Buttons[okButton].Visible = true;
    // The inner paint draws the closing text; it finds no pending task and so does not come back here.
    if (pendingTask == ptDelete) {
        dialogText = L"Kopia gry została usunęta.";
        pendingTask = ptNone;
        FormPaint();
    } else if (pendingTask == ptCopy) {
        dialogText = L"Kopia gry została utworzona.";
        pendingTask = ptNone;
        FormPaint();
    }
}

// The window shows the running task and differs from a whole repaint only in the counter and the bar.
bool TForm2::onlyProgressChanged() const {
    return taskPictureShown_ && windowType == wtTask && progressPercent != 100 && !anyButtonShown() &&
           layerIsCurrent(clientWidth(), clientHeight());
}

// A report in the middle of a task repaints the counter and the bar only: the same pixels a whole repaint
// would give, for a fraction of the copying into the buffer and from it to the screen. Anything else takes the
// whole repaint.
void TForm2::repaintProgress() {
    if (!onlyProgressChanged()) {
        FormPaint();
        return;
    }
    // The counter's width may grow to the right.
    const RECT strip{kProgressLeft, kCounterTop, clientWidth(), std::max(kBarBottom, counterBottom_)};
    dialogBuffer->canvas().copyRect(strip, layer_.picture->canvas(), strip);
    drawProgress();
    blit(*dialogBuffer, strip);
}

void TForm2::reportProgress(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    // Presses made while the task ran are delivered before the report that shows "OK", so none of them lands
    // on it: a double click on "Tak" stays one press however short the task.
    if (percent == 100 && windowType == wtTask && pendingTask != ptNone) tk::Application.processMessages();
    progressPercent = static_cast<std::int8_t>(percent);
    progressTotal = filesTotal;
    progressDone = filesDone;
    // The first picture of the task, the full bar and a window the task changed are shown at once; the bar's
    // own steps wait for the next frame, and so does the counter of files handled after an early full bar
    // (empty last files, a tree that grew), which runTask shows once the task has ended.
    const bool waits = onlyProgressChanged() || (closingPictureShown_ && windowType == wtTask);
    if (waits && !progressFrame_.due()) {
        reportWaiting_ = true;
        return;
    }
    progressFrame_.begin();
    repaintProgress();
    reportWaiting_ = false;
    // Under Wine a repaint reaches the screen when the queue is next emptied.
    tk::Application.processMessages();
    progressFrame_.end();
}

void TForm2::pressDialogButton(bool isKey, WORD Key) {
    if (!dialogButtons) return;
    int chosen = -1;
    if (!isKey) {
        if (dialogButtons->isMouseOn && isShown(dialogButtons->buttonIndex))
            chosen = dialogButtons->buttonIndex;
    } else if (Key == VK_RETURN) {
        if (isShown(yesButton))
            chosen = yesButton;
        else if (isShown(okButton))
            chosen = okButton;
    } else if (Key == VK_ESCAPE) {
        if (isShown(noButton))
            chosen = noButton;
        else if (isShown(cancelButton))
            chosen = cancelButton;
        else if (isShown(okButton))
            chosen = okButton;
    }
    if (chosen < 0) return;
    if (isKey) dialogButtons->buttonIndex = chosen;

    resources_.playClick();
    switch (chosen) {
    case okButton:
        setModalResult(resultOK);
        break;
    case yesButton:
        if (windowType == wtTask)
            runTask();
        else
            setModalResult(resultYes);
        break;
    default:
        setModalResult(resultNo);
        break;
    }
}

void TForm2::showFailure(const std::wstring& text) {
    // Presses made while the task ran are delivered while no button shows, so none of them closes the error
    // before it was seen.
    tk::Application.processMessages();
    dialogText = text;
    // The task keeps its outcome for the command that opened it.
    configure(wtMessage, ptNone);
}

void TForm2::runCopyTask() {
    if (!task_) return;
    DialogTask& task = *task_;
    dialogText = L"Trwa tworzenie kopii gry...";
    const std::wstring store = storeFolder();
    const std::wstring target = joinPath(store, task.taskTarget);
    // Made only when this task's own creation of the folder succeeded: a folder of that name that appeared
    // after the command checked it, even during the count, belongs to someone else.
    task.taskTargetMade = false;
    bool ok;
    if (task.taskFromDefault) {
        task.taskTargetMade = createFolder(target);
        ok = task.taskTargetMade && copyDir(task.taskSource, target, L".minecraft", reportToDialog);
    } else {
        // A copy folder removed from outside would give an empty copy that looks whole; the default entry's
        // .minecraft may be missing, a copy folder may not.
        ok = folderExists(task.taskSource) && copyDir(task.taskSource, store, task.taskTarget, reportToDialog,
                                                      &task.taskTargetMade, MissingSource::Fails);
    }
    if (ok) return;
    // What was copied so far stays: the user may still want it.
    showFailure(L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie.");
    FormPaint();
}

void TForm2::runDeleteTask() {
    if (!task_) return;
    dialogText = L"Trwa usuwanie kopii gry...";
    if (deleteDir(task_->taskSource, reportToDialog)) return;
    showFailure(L"BŁĄD: Z jakiegoś powodu nie udało się usunąć wszystkich plików.");
    FormPaint();
}

int showDialog(const std::wstring& text, std::int8_t WT) {
    Form2->dialogText = text;
    Form2->InitWindow(WT, ptNone);
    return Form2->showModal();
}

int showTask(const std::wstring& question, DialogTask& task, std::int8_t PT) {
    Form2->dialogText = question;
    Form2->InitWindow(wtTask, PT, &task);
    const int result = Form2->showModal();
    // The task is the caller's again; the window keeps no pointer to it.
    Form2->task_ = nullptr;
    return result;
}
