#include "groupBox.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace platform {

groupBox::groupBox(window* container) : controlSupport(container, new QGroupBox), inside_(nullptr) {
    // The inside fills the box within its frame (and caption, when there is one).
    auto* layout = new QVBoxLayout(box());
    layout->setContentsMargins(0, 0, 0, 0);
    inside_ = new QWidget(box());
    layout->addWidget(inside_);
}

QGroupBox* groupBox::box() const {
    return static_cast<QGroupBox*>(getVpiWindow());
}

void groupBox::applyText() {
    box()->setTitle(getText());
}

} // namespace platform
