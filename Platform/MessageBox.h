#pragma once
// Modal message boxes, Yes/No questions and text prompts. Tests (and headless
// hosts) never see a window: with no screen the text goes to standard error
// and the default (first) button is taken, a prompt keeps its proposal; a test
// can install a responder that answers and records every box, from a script
// of answers or a function.

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMessageBox;

namespace zk350 {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetry, AbortRetryIgnore, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgKind { Message, TextPrompt, FileChoice };

// An open or save file choice. Filters are pairs "description|pattern" joined
// by '|' ("Gamut Mapping Windows (*.gmw)|*.gmw"), patterns of one pair joined
// by ';'. A chosen name without a suffix gets `defaultSuffix`; a save choice
// of an existing file asks before it is replaced when `overwritePrompt` is set.
struct FileChoice {
    bool save = false;
    std::string title;
    std::string folder;  // where the choice starts
    std::string fileName;  // proposed name, with or without a folder
    std::string filters;
    std::string defaultSuffix;  // without the dot
    bool overwritePrompt = true;
};

struct MessageRequest {
    std::string text;  // the message, or the prompt line of a text prompt
    std::string caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgKind kind = MsgKind::Message;
    std::string proposal;  // text prompts: the text the box starts with
    FileChoice file;       // file choices
};

MsgResult ShowMessage(const std::string& text, const std::string& caption = {},
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// A Yes/No question; true for Yes.
bool Confirm(const std::string& text, const std::string& caption = {});

// A text prompt with OK and Cancel. Cancel gives back the proposal, so only an
// empty answer tells the caller to stop.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& proposal);

// The chosen path, or "" when the choice was cancelled (without a screen and
// without an answer from a responder it is, with a line on standard error).
std::string ChooseFile(const FileChoice& choice);

// The name with `suffix` added when its file-name part has none.
std::string WithDefaultSuffix(const std::string& path, const std::string& suffix);
// Widens a box so that the window manager's title bar shows its caption
// whole: a short text alone makes a box narrower than its caption.
void FitToCaption(QMessageBox& box);

// The button a box takes when nobody can answer it: the first of its set.
MsgResult DefaultButton(MsgButtons buttons);

using MessageResponder = std::function<MsgResult(const MessageRequest&)>;

// While alive, every box and prompt goes to the responder instead of the
// screen. Scripted answers are used first, in order; then the function; then
// the default button (a prompt then keeps its proposal).
class ScopedMessageResponder {
public:
    explicit ScopedMessageResponder(MessageResponder responder = {});
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder&) = delete;
    ScopedMessageResponder& operator=(const ScopedMessageResponder&) = delete;

    // The next box is answered with this button (a prompt: Ok or Cancel).
    ScopedMessageResponder& Then(MsgResult button);
    // The next prompt is answered with this text and OK.
    ScopedMessageResponder& ThenType(std::string text);
    // The next file choice takes this path (Then(MsgResult::Cancel) cancels one).
    ScopedMessageResponder& ThenChoose(std::string path);
    size_t PendingAnswers() const { return script_.size(); }

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    MsgResult Answer(const MessageRequest& request);
    std::string AnswerPrompt(const MessageRequest& request);
    std::string AnswerFileChoice(const MessageRequest& request);

private:
    struct Scripted {
        MsgResult button;
        bool typed;
        std::string text;
    };
    MessageResponder responder_;
    std::deque<Scripted> script_;
    std::vector<MessageRequest> messages_;
    ScopedMessageResponder* previous_;
};

}  // namespace zk350
