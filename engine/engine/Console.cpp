/*
 * Runs an in-game text console built from GUI widgets that all hang off one background window: a
 * prompt label, an input edit box, a right-aligned title, a scroll marker and one word-wrapped
 * label per visible output line. The constructor binds alpha, size, speed and the toggle key to
 * configuration variables. Later code reads those values through the bindings on every frame.
 * Update must be called every frame: it appends log messages, toggles opening and closing on the
 * configured key, moves the background through Slide, passes paste and typed keys to HandleKey,
 * and rebuilds output labels when m_dirty is set. Entered lines go to the configuration's Execute,
 * and Tab completes against its variable names.
 */
#include "engine/engine/Console.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Controls.h"

namespace LumoraEngine {

namespace {

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
// The font-settings default size, for a console whose font is missing.
constexpr f32 kDefaultFontSize = 10.0f;

enum : u16 { KeyTab = 9, KeyEnter = 13, KeyEscape = 27, KeyPageUp = 33, KeyPageDown = 34, KeyUp = 38, KeyDown = 40 };

// Success lines show green, warnings grey, errors and fatal errors red, and any other level white.
Color LevelColor(i32 level)
{
    switch (level) {
    case MessageManager::LevelSuccess:
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    case MessageManager::LevelWarning:
        return Color(0.5f, 0.5f, 0.5f, 1.0f);
    case MessageManager::LevelError:
    case MessageManager::LevelFatal:
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    default:
        return kWhite;
    }
}

// Clamped at 0, so a box whose max lies left of its min counts as having no width.
f32 Width(const BoundingBox& box) { return std::max(0.0f, box.GetMax().x - box.GetMin().x); }

} // namespace

// The given speed is also kept in m_givenSpeed, so Slide has a fallback when the configured speed
// is not positive.
Console::Console(const std::wstring& title, const ShaderDescriptor& material, const std::string& fontName,
                 wchar_t prompt, wchar_t probe, const std::string& keyName, f32 alpha, f32 size, f32 speed)
    : m_givenSpeed(speed), m_prompt(1, prompt), m_title(title), m_fontName(fontName)
{
    Config* config = Config::Instance();
    // Each variable's default is the constructor argument formatted with four decimals. The
    // members are read through * afterwards, so values changed through the configuration take
    // effect without rebuilding the console.
    config->RegisterNumber("ui_console_alpha", VariableFloat, false, true, &m_alpha, FloatToString(alpha, 4), false);
    config->RegisterNumber("ui_console_size", VariableFloat, false, true, &m_size, FloatToString(size, 4), false);
    config->RegisterNumber("ui_console_speed", VariableFloat, false, true, &m_speed, FloatToString(speed, 4), false);
    config->RegisterString("ui_console_key", VariableString, false, true, &m_key, keyName, false);

    GUIManager* gui = GUIManager::Instance();
    const f32 w = gui->GetVirtualWidth();
    const f32 h = gui->GetVirtualHeight();
    f32 fontSize = kDefaultFontSize;
    if (const GUIFont* font = gui->GetFontManager()->GetFont(fontName)) {
        fontSize = font->GetSize();
    } else {
        LogErrorText(L"Console: font '" + StringToWide(fontName) + L"' not found; the console uses size " +
                     StringToWide(FloatToString(kDefaultFontSize, 1)));
    }
    // With a 10-unit font the margin is 2 and the line height 12; every row position below is
    // built from these two values.
    m_margin = fontSize * 0.2f;
    m_lineHeight = fontSize * 1.2f;

    // The background starts at y = h, where Slide parks it when closed, and stays hidden until
    // Open.
    m_background = gui->CreateWindow(Vector2(0.0f, h), Vector2(w, h), nullptr, &material, gui->GetFrontLayerWindow());
    m_background->SetVisible(false);

    m_promptLabel = gui->CreateTextLabel(Vector2(0.0f, m_margin + m_lineHeight), Vector2(0.0f, 0.0f), nullptr, nullptr,
                                         m_background);
    m_promptLabel->SetFont(fontName);
    m_promptLabel->SetText(m_prompt);

    // The edit box starts at twice the prompt's measured width, leaving a gap after the prompt
    // character, and its visible length is the width left after that offset.
    const f32 editX = 2.0f * Width(m_promptLabel->PrepareText());
    m_editBox = gui->CreateEditBox(Vector2(editX, m_margin + m_lineHeight), Vector2(0.0f, 0.0f), nullptr, nullptr,
                                   m_background);
    m_editBox->SetFont(fontName);
    m_editBox->SetAcceptAnyCharacter(true);
    m_editBox->SetColor(kBlue);
    m_editBox->SetMaxTextCharacterCount(511);
    m_editBox->SetMaxTextLength(4.0f * w);
    m_editBox->SetMaxVisibleTextLength(w - editX - 1.0f);
    // A closed console takes no typing.
    m_editBox->SetEnabled(false);

    // The title sits on the first row and is right-aligned inside w - 3, so it ends just short of
    // the right edge.
    m_titleLabel = gui->CreateTextLabel(Vector2(0.0f, m_margin), Vector2(w - 3.0f, 0.0f), nullptr, nullptr,
                                        m_background);
    m_titleLabel->SetFont(fontName);
    m_titleLabel->SetAlignment(GUITextLabel::AlignRight);
    m_titleLabel->SetText(title);

    // The marker row lies one line below the input row and is shown only while the output is
    // scrolled back.
    m_markerLabel = gui->CreateTextLabel(Vector2(0.0f, 2.0f * m_lineHeight + m_margin), Vector2(0.0f, 0.0f), nullptr,
                                         nullptr, m_background);
    m_markerLabel->SetFont(fontName);
    m_markerLabel->SetVisible(false);

    // The longest run of probe characters whose doubled width fits the GUI's width.
    u32 lo = 1;
    // This search assumes the measured width grows with n: with each probe 10 wide and w 800, 2 *
    // 10 * n <= 800 holds up to n = 40, capped at MaxMarkerLength. If n = 1 fails, hi becomes 0
    // and the loop ends, so best never drops below 1.
    u32 hi = MaxMarkerLength;
    u32 best = 1;
    while (lo <= hi) {
        const u32 n = (lo + hi) / 2;
        if (2.0f * Width(m_editBox->MeasureText(std::wstring(n, probe))) <= w) {
            best = n;
            lo = n + 1;
        } else {
            hi = n - 1;
        }
    }
    m_markerText.assign(best, probe);
    m_markerLabel->SetText(m_markerText);
}

Console::~Console() = default;

void Console::Open()
{
    // Open also works while closing and reverses the slide from wherever the background is; an
    // opening or open console is left alone. The edit box stays disabled until Slide reaches the
    // open state.
    if (m_state != StateClosed && m_state != StateClosing) {
        return;
    }
    m_state = StateOpening;
    m_background->SetVisible(true);
    m_editBox->SetText(std::wstring());
}

void Console::Close()
{
    // Disabling input at once keeps keystrokes out of the edit box for the whole closing slide.
    if (m_state != StateOpening && m_state != StateOpen) {
        return;
    }
    m_state = StateClosing;
    m_editBox->SetEnabled(false);
}

void Console::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // Disabling closes the console, and Update ignores the toggle key while disabled; enabling
    // does not open it.
    if (!enabled) {
        Close();
    }
}

void Console::AddLine(const Color& color, const std::wstring& text)
{
    // Drops the oldest lines so that after the push the count is exactly MaxOutputLines: at the
    // limit one line is erased, and any larger excess is trimmed in the same call.
    if (m_lines.size() >= MaxOutputLines) {
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<long>(m_lines.size() - MaxOutputLines + 1));
    }
    m_lines.push_back(ConsoleLine{color, text});
    // m_dirty defers label rebuilding to the end of Update, so many lines added in one frame cost
    // only one rebuild.
    m_dirty = true;
}

void Console::Update()
{
    if (const MessageManager* log = MessageManager::Instance()) {
        // Every message the message manager holds at this call is appended, coloured by its level.
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            const LogMessage& message = log->GetMessage(i);
            AddLine(LevelColor(message.level), message.text);
        }
    }
    const Controls* controls = Controls::Instance();
    // A key press while closing reopens the console at once instead of waiting for the slide to
    // end.
    if (m_enabled && controls != nullptr && controls->IsKeyPressed(*m_key)) {
        if (m_state == StateClosing || m_state == StateClosed) {
            Open();
        } else {
            Close();
        }
    }
    GUIManager* gui = GUIManager::Instance();
    const f32 w = gui->GetVirtualWidth();
    const f32 h = gui->GetVirtualHeight();
    // Slide runs before the closed check, so a closing slide can finish and hide the background on
    // this call.
    Slide(w, h);
    if (m_state == StateClosed) {
        return;
    }
    if (m_state == StateOpen) {
        // The position is set again on every frame, so a change to ui_console_size applies while
        // the console stays open; alpha below is reapplied the same way.
        m_background->SetPosition(Vector2(0.0f, h - *m_size));
    }
    m_background->SetColor(Color(1.0f, 1.0f, 1.0f, *m_alpha));

    if (controls != nullptr) {
        // Paste checks only the left control key, and the clipboard text is appended after the
        // existing edit text.
        if (controls->IsKeyDown("LCTRL") && controls->IsKeyPressed("V")) {
            std::string pasted;
            if (ReadClipboardText(pasted)) {
                const std::wstring text = StringToWide(pasted);
                if (!text.empty()) {
                    m_editBox->SetText(m_editBox->GetText() + text);
                }
            }
        }
        u16 key = 0;
        // At most one typed key per frame reaches HandleKey.
        if (controls->GetTypedKey(key)) {
            HandleKey(key);
        }
    }
    // The marker shows whenever the view is scrolled back from the newest line.
    m_markerLabel->SetVisible(m_scrollOffset != 0);
    if (m_dirty) {
        RebuildOutput(w);
    }
}

void Console::Slide(f32, f32 height)
{
    if (m_state != StateOpening && m_state != StateClosing) {
        return;
    }
    const TimerManager* timers = TimerManager::Instance();
    // Without a timer the step is 0, and the background does not move.
    const f32 step = timers != nullptr ? timers->GetFrameTime() : 0.0f;
    // A stored speed of 0 or below would never arrive: the given speed slides instead (the stored
    // value is kept).
    const f32 speed = *m_speed > 0.0f ? *m_speed : (m_givenSpeed > 0.0f ? m_givenSpeed : 1000.0f);
    // Example: with height 600, size 300, speed 1000 and a 0.016 frame, the background moves 16
    // per frame. Opening from y = 600, after 19 frames y is 296; 600 - 296 = 304 exceeds 300, so y
    // snaps to 300.
    f32 y = m_background->GetPosition().y;
    if (m_state == StateOpening) {
        y -= step * speed;
        m_background->SetPosition(Vector2(0.0f, y));
        if (height - y > *m_size) {
            m_state = StateOpen;
            m_background->SetPosition(Vector2(0.0f, height - *m_size));
            m_editBox->SetEnabled(true);
        }
    } else {
        y += step * speed;
        m_background->SetPosition(Vector2(0.0f, y));
        // Closing ends once y passes height; the snap, hide and scroll reset leave the console
        // ready for the next Open.
        if (y > height) {
            m_state = StateClosed;
            m_background->SetPosition(Vector2(0.0f, height));
            m_background->SetVisible(false);
            m_scrollOffset = 0;
        }
    }
}

void Console::HandleKey(u16 key)
{
    switch (key) {
    case KeyEnter: {
        const std::wstring text = m_editBox->GetText();
        ExecuteLine(text);
        break;
    }
    case KeyEscape:
        m_editBox->SetText(std::wstring());
        break;
    case KeyTab:
        if (!m_editBox->GetText().empty()) {
            m_editBox->SetText(Complete(m_editBox->GetText()));
        }
        break;
    case KeyUp:
        // m_historyIndex runs from 0 to the history size, and the size stands for a fresh empty
        // line. With two entries, Up from 2 shows entry 1, and Down from 1 returns to 2 and clears
        // the text.
        if (m_historyIndex > 0) {
            --m_historyIndex;
            m_editBox->SetText(m_history[m_historyIndex]);
        }
        break;
    case KeyDown:
        if (m_historyIndex < m_history.size()) {
            ++m_historyIndex;
            m_editBox->SetText(m_historyIndex == m_history.size() ? std::wstring() : m_history[m_historyIndex]);
        }
        break;
    case KeyPageUp:
        // PageUp has no upper bound here; RebuildOutput creates no labels once the start index
        // passes the oldest line.
        ++m_scrollOffset;
        m_dirty = true;
        break;
    case KeyPageDown:
        if (m_scrollOffset > 0) {
            --m_scrollOffset;
            m_dirty = true;
        }
        break;
    default:
        break;
    }
}

void Console::RebuildOutput(f32 width)
{
    m_dirty = false;
    GUIManager* gui = GUIManager::Instance();
    for (GUITextLabel* label : m_outputLabels) {
        gui->DestroyTextLabel(label);
    }
    m_outputLabels.clear();
    f32 y = m_margin + 3.0f * m_lineHeight;
    // Offsets 0 and 1 both start at the newest line, and an offset k above 1 skips the k - 1
    // newest lines. Lines are walked from newest to oldest, so the newest line takes the first
    // output row, three line heights plus the margin down.
    const size_t start = m_scrollOffset == 0 ? 0 : m_scrollOffset - 1;
    for (size_t i = start; i < m_lines.size(); ++i) {
        const ConsoleLine& line = m_lines[m_lines.size() - 1 - i];
        GUITextLabel* label = gui->CreateTextLabel(Vector2(0.0f, y), Vector2(width, 0.0f), nullptr, nullptr,
                                                   m_background);
        label->SetFont(m_fontName);
        label->SetWordWrap(true);
        label->SetColor(line.color);
        label->SetText(line.text);
        m_outputLabels.push_back(label);
        // Each label advances y by its wrapped line count. The loop stops after the label that
        // carries y past the console size, so that last label is still created.
        y += static_cast<f32>(label->GetLineCount()) * m_lineHeight;
        if (y > *m_size) {
            break;
        }
    }
}

void Console::ExecuteLine(const std::wstring& text)
{
    // An empty line or a lone backslash is ignored and left in the edit box.
    if (text.empty() || text == L"\\") {
        return;
    }
    m_editBox->SetText(std::wstring());
    std::string name;
    const i32 result = Config::Instance()->Execute(WideToString(text), &name);
    if (result != ExecuteEmptyLine) {
        std::wstring line = text;
        if (line[0] != L'\\') {
            line.insert(line.begin(), L'\\');
        }
        m_history.push_back(line);
        m_historyIndex = static_cast<u32>(m_history.size());
        AddLine(kBlue, m_prompt + line);
    }
    const std::wstring wideName = StringToWide(name);
    // Only the no-value, read-only and unknown results print a reply, each naming the variable
    // that Execute wrote into name.
    switch (result) {
    case ExecuteNoValue:
        AddLine(kWhite, L"'" + wideName + L"' is '" + StringToWide(Config::Instance()->GetValueText(name)) +
                            L"', default is '" + StringToWide(Config::Instance()->GetDefaultText(name)) + L"'\n");
        break;
    case ExecuteReadOnly:
        AddLine(kWhite, L"'" + wideName + L"' is read only\n");
        break;
    case ExecuteUnknown:
        AddLine(kWhite, L"Unknown command '" + wideName + L"'\n");
        break;
    default:
        break;
    }
}

std::wstring Console::Complete(const std::wstring& text)
{
    // The typed text is lowercased and given a leading backslash, but configuration names are
    // compared as listed, so a name with capitals inside the typed span cannot match.
    std::wstring typed = ToLowerCopyW(text);
    if (typed.empty() || typed[0] != L'\\') {
        typed.insert(typed.begin(), L'\\');
    }
    std::vector<std::string> names;
    Config::Instance()->ListVariables(names);
    std::vector<std::wstring> matches;
    for (const std::string& name : names) {
        const std::wstring candidate = L"\\" + StringToWide(name);
        if (candidate.compare(0, typed.size(), typed) == 0) {
            matches.push_back(candidate);
        }
    }
    // With no match the normalised text comes back; with one match it is returned with a trailing
    // space, ready for a value.
    if (matches.empty()) {
        return typed;
    }
    if (matches.size() == 1) {
        return matches[0] + L" ";
    }
    AddLine(kBlue, typed);
    std::wstring shared = matches[0];
    for (const std::wstring& match : matches) {
        AddLine(kWhite, L"    " + match);
        size_t n = 0;
        while (n < shared.size() && n < match.size() && shared[n] == match[n]) {
            ++n;
        }
        shared.resize(n);
    }
    AddLine(kWhite, L" ");
    return shared;
}

} // namespace LumoraEngine
