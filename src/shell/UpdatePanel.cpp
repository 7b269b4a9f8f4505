#include "shell/UpdatePanel.h"

#include "shell/TabbingTextView.h"
#include "lifecycle/UpdateTexts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

namespace vantora::UpdatePanel {
namespace {

constexpr int textInset = 6;
// What QDialog::exec gives when the default button ends the dialog.
constexpr int defaultButtonResult = 1;
constexpr int otherButtonResult = 2;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

TabbingTextView* makeTextBox(const std::string& body, int width, int height, QWidget* parent) {
    auto* view = new TabbingTextView(parent);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setPlainText(QString::fromStdString(body));
    view->setAccessibleName(qs(UpdateTexts::messageName));
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() + 1);
    view->setFont(font);
    view->document()->setDocumentMargin(textInset);
    view->setMinimumSize(width, height);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return view;
}

// A dialog of a message, the read-only text and its buttons; the first
// button is the default one and ends the dialog with defaultButtonResult.
std::unique_ptr<QDialog> makeDialog(std::string_view title, const std::string& messageText, const std::string& body,
                                    const std::vector<std::string_view>& buttons, QSize boxSize, bool voiceOverMode,
                                    QWidget* parent) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(qs(title));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* message = new QLabel(QString::fromStdString(messageText), dialog.get());
    // The message holds words from the update server, which must never be
    // taken for markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setObjectName("message");
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    TabbingTextView* view = makeTextBox(body, boxSize.width(), boxSize.height(), dialog.get());
    layout->addWidget(view);
    auto* row = new QHBoxLayout;
    row->addStretch();
    std::vector<QPushButton*> made;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        auto* button = new QPushButton(qs(buttons[index]), dialog.get());
        const bool isDefault = index == 0;
        button->setAutoDefault(false);
        button->setDefault(isDefault);
        const int result = isDefault ? defaultButtonResult : otherButtonResult;
        QObject::connect(button, &QPushButton::clicked, dialog.get(),
                         [dialog = dialog.get(), result] { dialog->done(result); });
        made.push_back(button);
    }
    // The default button sits last, at the right, but comes first after the
    // text when tabbing.
    for (auto button = made.rbegin(); button != made.rend(); ++button) row->addWidget(*button);
    layout->addLayout(row);
    QWidget::setTabOrder(view, made.front());
    for (std::size_t index = 1; index < made.size(); ++index) QWidget::setTabOrder(made[index - 1], made[index]);
    if (voiceOverMode) made.front()->setFocus();
    else view->setFocus();
    return dialog;
}

}  // namespace

std::unique_ptr<QDialog> makeAsk(const UpdateQuestion& question, bool voiceOverMode, QWidget* parent) {
    const std::string body = updateMessage(question);
    std::vector<std::string_view> buttons{UpdateTexts::okButton};
    if (question.isOffer()) buttons = {UpdateTexts::updateButton, UpdateTexts::notNowButton};
    return makeDialog(UpdateTexts::updateTitle, updateMessageText(body), body, buttons, {askWidth, askHeight},
                      voiceOverMode, parent);
}

std::unique_ptr<QDialog> makePlain(const std::string& title, const std::string& body, bool voiceOverMode,
                                   QWidget* parent) {
    return makeDialog(title, voiceOverMode ? body : title, body, {UpdateTexts::okButton}, {plainWidth, plainHeight},
                      voiceOverMode, parent);
}

UpdateAnswer ask(const UpdateQuestion& question, bool voiceOverMode, QWidget* parent) {
    const auto dialog = makeAsk(question, voiceOverMode, parent);
    const int result = dialog->exec();
    if (!question.isOffer()) return UpdateAnswer::closed;
    return result == defaultButtonResult ? UpdateAnswer::update : UpdateAnswer::later;
}

void plain(const std::string& title, const std::string& body, bool voiceOverMode, QWidget* parent) {
    makePlain(title, body, voiceOverMode, parent)->exec();
}

}  // namespace vantora::UpdatePanel
