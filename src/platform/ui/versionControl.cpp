#include "versionControl.h"

#include "versionText.h"

#include <QLabel>

namespace platform {
namespace {

// The running executable does not change while it runs: its block is read once.
const std::optional<versionBlock>& executableBlock() {
    static const std::optional<versionBlock> block = versionBlock::ofRunningExecutable();
    return block;
}

} // namespace

versionControl::versionControl(window* container) : controlSupport(container, new QLabel) {
    label()->setTextFormat(Qt::PlainText);
}

QLabel* versionControl::label() const {
    return static_cast<QLabel*>(getVpiWindow());
}

void versionControl::setText(const QString& textTemplate) {
    window::setText(fillVersionPlaceholders(textTemplate, executableBlock()));
}

void versionControl::applyText() {
    label()->setText(getText());
}

} // namespace platform
