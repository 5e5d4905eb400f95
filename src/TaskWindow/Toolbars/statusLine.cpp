/*
 * Puts the status line along the bottom of the given window with one call to the platform toolbar
 * builder, holding a single text field under the id idt_help_line.
 */
#include "statusLine.h"

#include "platform/shell/vpiToolbar.h"
#include "resources/resourceIdentifiers.h"

using namespace platform::vpiToolbar;

statusLine::classInfoResult statusLine::classInfo() {
    return {QStringLiteral("TaskWindow/Toolbars/statusLine"), QString()};
}

void statusLine::create(QWidget* windowHandle) {
    // statusHelpField: 452 pixels, font family 4, style 0, 10 points, black, empty.
    platform::vpiToolbar::create(
        tb_bottom, windowHandle,
        {tb_text{resourceIdentifiers::idt_help_line, tb_context, 452, 0, 4, 10, 0, QString()}});
}
