#pragma once
// Toolbars docked along an edge of a frame window, built from a control list: push buttons
// with a bitmap, separators and text fields. A button's text holds its tooltip, a ";" and its
// help text; while the mouse is over the button the help text shows in the context text field
// of a toolbar on the same frame. A click on an enabled button posts the button's id to the
// frame as a menu command.

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

class QWidget;

namespace platform::vpiToolbar {

enum style { tb_top, tb_bottom };
enum controlStyle { pushb };
enum textStyle { tb_context, tb_static };

// A bitmap given by its resource id.
struct resid {
    unsigned id;
};

struct tb_ctrl {
    unsigned id;
    controlStyle ctrlStyle;
    resid bitmap;
    QString text;
    // 1: enabled (any other value draws the button grayed and a click sends nothing).
    int enabled;
    // 1: drawn up (0 draws it pressed).
    int up;
};

struct tb_text {
    unsigned id;
    textStyle txtStyle;
    std::uint16_t width; // pixels
    int fontStyle;       // 0 regular; 1 bold, 2 italic, 4 underline, added together
    int fontFamily;      // 1 fixed pitch, 2 serif, anything else sans serif
    int fontSize;        // points
    int textColor;       // 0x00BBGGRR; 0 is black
    QString text;
};

struct separatorTag {};
inline constexpr separatorTag separator{};

using control = std::variant<tb_ctrl, tb_text, separatorTag>;

// Makes the toolbar on the frame (the frame's widget) and gives the toolbar's widget.
// Raises when the parent is not a frame window.
QWidget* create(style s, QWidget* parent, const std::vector<control>& controls);

// Lays every toolbar of the frame out again for its current size.
void resize(QWidget* parent);

// Tooltip and help text of a button text: split at the first ";"; a text without one is all
// help text and no tooltip.
struct buttonTexts {
    QString tooltip;
    QString help;
};
buttonTexts splitButtonText(const QString& text);

} // namespace platform::vpiToolbar
