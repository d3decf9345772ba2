#include "ui/Dialog.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/FrameClock.h"

#include <algorithm>
#include <string>

std::unique_ptr<TForm2> Form2;
std::int8_t windowType = 0;
std::int8_t pendingTask = ptNone;
std::int8_t progressPercent = 0;
std::int64_t progressTotal = 0;
std::int64_t progressDone = 0;
std::wstring dialogText;
std::wstring taskSource;
std::wstring taskTarget;
std::unique_ptr<TMCButtons> dialogButtons;
bool taskFromDefault = false;
bool taskTargetMade = false;
std::unique_ptr<tk::TBitmap> dialogBuffer;
int dialogOpenings = 0;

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

// The tiled background with the dialog's text drawn over it. A task repaints after every file while only
// its bar and counter change, so the tiles are laid and the text is set once per text and size, and each
// repaint starts from a copy of this picture.
struct TextLayer {
    std::unique_ptr<tk::TBitmap> picture;
    const void* source = nullptr;
    std::wstring text;
};
TextLayer layer;

// Set by a whole repaint of a running task (no button shown, the text in the layer): until something else is
// painted, the window differs from the next whole repaint only where the counter and the bar are.
bool taskPictureShown = false;
// Where the counter's text ends downwards.
int counterBottom = 0;

// The number of whole tiles, taken to the nearest; a half goes to the even neighbour (12.5 gives 12).
int roundHalfEven(int numerator, int denominator) {
    int quotient = numerator / denominator;
    int twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

// The tiles reach one column and one row past the rounded counts, both bounds included; whatever of them
// falls outside the picture is clipped, as it would be in the window.
void drawBackground(tk::TCanvas& canvas, int clientWidth, int clientHeight) {
    if (bmpBG.empty()) return;
    const int columns = roundHalfEven(clientWidth, bmpBG.width());
    const int rows = roundHalfEven(clientHeight, bmpBG.height());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            canvas.draw(c * bmpBG.width(), r * bmpBG.height(), bmpBG);
}

bool layerIsCurrent(int clientWidth, int clientHeight) {
    return layer.picture && layer.picture->width() == clientWidth &&
           layer.picture->height() == clientHeight && layer.source == bmpBG.bits() &&
           layer.text == dialogText;
}

// The tiled background with the dialog's text over it.
void drawTextPicture(tk::TCanvas& canvas, int clientWidth, int clientHeight) {
    drawBackground(canvas, clientWidth, clientHeight);
    canvas.Font.Name = L"Minecraft";
    canvas.Font.Color = kWhite;
    canvas.Font.Size = 14;
    canvas.Brush.Style = tk::BrushStyle::Clear;
    drawDescription(dialogText, canvas, 25, 25, clientWidth - 50, 20);
}

const tk::TBitmap& textLayer(int clientWidth, int clientHeight) {
    if (!layerIsCurrent(clientWidth, clientHeight)) {
        layer.picture = std::make_unique<tk::TBitmap>(clientWidth, clientHeight);
        drawTextPicture(layer.picture->canvas(), clientWidth, clientHeight);
        layer.source = bmpBG.bits();
        layer.text = dialogText;
    }
    return *layer.picture;
}

bool isShown(int index) {
    return index >= 0 && index < dialogButtons->ButtonsCount && dialogButtons->Buttons[index].Visible;
}

bool anyButtonShown() {
    for (int i = 0; i < dialogButtons->ButtonsCount; ++i)
        if (isShown(i)) return true;
    return false;
}

void runTask() {
    // From here until "OK" appears no button is visible, so the presses that the progress reports deliver
    // find nothing to press and the task cannot start again from inside itself.
    dialogButtons->Buttons[yesButton].Visible = false;
    dialogButtons->Buttons[noButton].Visible = false;
    if (pendingTask == ptDelete)
        runDeleteTask();
    else if (pendingTask == ptCopy)
        runCopyTask();
    // The closing text and "OK" show as soon as the bytes reach 100 percent, which can be before the last
    // (empty) files are handled; an "OK" pressed then must not close the error of a file that failed after.
    if (windowType == wtMessage) Form2->setModalResult(0);
    if (progressPercent != 100) reportProgress(100, progressTotal, progressTotal);
}

} // namespace

void createDialog() {
    Form2 = std::make_unique<TForm2>();
    Form2->create(tk::FrameStyle::Dialog, 600, 160);
}

void destroyDialog() {
    if (!Form2) return;
    Form2->destroy();
    Form2.reset();
    dialogText = std::wstring();
    taskSource = std::wstring();
    taskTarget = std::wstring();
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
    dialogButtons->BTNHL = &bmpBtnHL;
    dialogButtons->BTNHM = &bmpBtnHM;
    dialogButtons->BTNHR = &bmpBtnHR;
    dialogButtons->BTNL = &bmpBtnL;
    dialogButtons->BTNM = &bmpBtnM;
    dialogButtons->BTNR = &bmpBtnR;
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
    layer = TextLayer{};
    taskPictureShown = false;
    counterBottom = 0;
}

void TForm2::InitWindow(std::int8_t WT, std::int8_t PT) {
    if (!dialogButtons) return;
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
        measureDir(taskSource, bytes, progressTotal);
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

    // Over the centre of the main window; the start-up messages come before it exists, so those take the
    // centre of the screen.
    int newLeft, newTop;
    // A minimised main window sits off screen or on the task bar; the dialog then takes the screen's centre.
    if (Form1 && Form1->handle() && !Form1->minimized()) {
        newLeft = Form1->left() + Form1->width() / 2 - width() / 2;
        newTop = Form1->top() + Form1->height() / 2 - height() / 2;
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
    taskPictureShown = windowType == wtTask && !anyButtonShown();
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
void TForm2::onResize() {
    FormPaint();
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

void drawProgress() {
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
    if (counterBottom == 0) counterBottom = kCounterTop + canvas.textExtent(counter).cy;

    if (progressPercent != 100) return;
    dialogButtons->Buttons[okButton].Visible = true;
    // The inner paint draws the closing text; it finds no pending task and so does not come back here.
    if (pendingTask == ptDelete) {
        dialogText = L"Kopia gry została usunęta.";
        pendingTask = ptNone;
        Form2->FormPaint();
    } else if (pendingTask == ptCopy) {
        dialogText = L"Kopia gry została utworzona.";
        pendingTask = ptNone;
        Form2->FormPaint();
    }
}

namespace {

// The window shows the running task and differs from a whole repaint only in the counter and the bar.
bool onlyProgressChanged() {
    return taskPictureShown && windowType == wtTask && progressPercent != 100 && !anyButtonShown() &&
           layerIsCurrent(Form2->clientWidth(), Form2->clientHeight());
}

// Reports come after every file, thousands a second. A person sees one picture per display frame and cannot
// tell input handled a frame late; under Wine every emptying of the queue is several round trips to the
// wineserver and every repaint goes on to the X server. Between file operations an emptying cost 150 to 1000
// us and a repaint about 200 (task_bench), far more than the same calls in a loop of their own, so the bar is
// repainted and the queue emptied together, once a frame: emptying it every half frame as well cost another
// percent of the task.
tk::Throttle progressFrame(16);

} // namespace

// A report in the middle of a task repaints the counter and the bar only: the same pixels a whole repaint
// would give, for a fraction of the copying into the buffer and from it to the screen. Anything else takes the
// whole repaint.
void repaintProgress() {
    if (!Form2) return;
    if (!onlyProgressChanged()) {
        Form2->FormPaint();
        return;
    }
    // The counter's width may grow to the right.
    const RECT strip{kProgressLeft, kCounterTop, Form2->clientWidth(), std::max(kBarBottom, counterBottom)};
    dialogBuffer->canvas().copyRect(strip, layer.picture->canvas(), strip);
    drawProgress();
    Form2->blit(*dialogBuffer, strip);
}

void reportProgress(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    // Presses made while the task ran are delivered before the report that shows "OK", so none of them lands
    // on it: a double click on "Tak" stays one press however short the task.
    if (percent == 100 && windowType == wtTask && pendingTask != ptNone) tk::Application.processMessages();
    progressPercent = static_cast<std::int8_t>(percent);
    progressTotal = filesTotal;
    progressDone = filesDone;
    // The first picture of the task, the full bar and a window the task changed are shown at once; the bar's
    // own steps wait for the next frame, and the last state is always one of the former.
    const bool paint = !Form2 || !onlyProgressChanged() || progressFrame.due();
    if (!paint) return;
    repaintProgress();
    progressFrame.mark();
    // Under Wine a repaint reaches the screen when the queue is next emptied.
    tk::Application.processMessages();
}

void pressDialogButton(bool isKey, WORD Key) {
    if (!Form2 || !dialogButtons) return;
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

    playClick();
    switch (chosen) {
    case okButton:
        Form2->setModalResult(resultOK);
        break;
    case yesButton:
        if (windowType == wtTask)
            runTask();
        else
            Form2->setModalResult(resultYes);
        break;
    default:
        Form2->setModalResult(resultNo);
        break;
    }
}

void runCopyTask() {
    dialogText = L"Trwa tworzenie kopii gry...";
    const std::wstring store = storeFolder();
    const std::wstring target = joinPath(store, taskTarget);
    // A folder of that name that appeared after the command checked it belongs to someone else.
    taskTargetMade = false;
    bool ok;
    if (taskFromDefault) {
        taskTargetMade = createFolder(target);
        ok = taskTargetMade && copyDir(taskSource, target, L".minecraft", reportProgress);
    } else {
        const bool existed = folderExists(target);
        ok = copyDir(taskSource, store, taskTarget, reportProgress);
        taskTargetMade = !existed && folderExists(target);
    }
    if (ok) return;
    // What was copied so far stays: the user may still want it.
    dialogText = L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie.";
    Form2->InitWindow(wtMessage, ptNone);
    Form2->FormPaint();
}

void runDeleteTask() {
    dialogText = L"Trwa usuwanie kopii gry...";
    if (deleteDir(taskSource, reportProgress)) return;
    dialogText = L"BŁĄD: Z jakiegoś powodu nie udało się usunąć wszystkich plików.";
    Form2->InitWindow(wtMessage, ptNone);
    Form2->FormPaint();
}

int showDialog(const std::wstring& text, std::int8_t WT, std::int8_t PT) {
    dialogText = text;
    Form2->InitWindow(WT, PT);
    return Form2->showModal();
}
