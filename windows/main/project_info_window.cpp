/*
 * A fixed-size window showing ProjectInfoLines for the workspace's project and tile library as
 * read-only, unwrapped text. showOver refills the text each time before showing, so it reflects
 * the project open at that moment.
 */
#include "windows/main/project_info_window.h"

#include "engine/project_info.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using named_controls::named;

TfprojectInfo::TfprojectInfo(WindowContext& app)
    : QWidget(nullptr, kCloseOnlyWindow | Qt::MSWindowsFixedSizeDialogHint), m_app(app)
{
    NameWindow(this, "fprojectInfo", QStringLiteral("Project Info"));
    setFixedSize(391, 273);
    auto* title = named(new QLabel(QStringLiteral("Mosaic Detail "), this), "Label1");
    title->setGeometry(12, 8, 367, 20);
    m_memo = named(new QPlainTextEdit(this), "Memo1");
    m_memo->setGeometry(12, 32, 367, 190);
    m_memo->setReadOnly(true);
    // Keeps each figure on its own line; long lines scroll sideways.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "bt_close");
    close->setGeometry(299, 232, 80, 30);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TfprojectInfo::FillInfo()
{
    m_memo->clear();
    // ProjectInfoLines returns separate lines, which are joined with newlines into one text.
    m_memo->setPlainText(ProjectInfoLines(m_app.ws().mproject, m_app.ws().mtilelib).join(QLatin1Char('\n')));
}

void TfprojectInfo::showOver(QWidget* over)
{
    FillInfo();
    CentreWindow(this, over);
    show();
    raise();
    // Besides raising the window, this gives it keyboard focus.
    activateWindow();
}

QString TfprojectInfo::text() const
{
    return m_memo->toPlainText();
}
