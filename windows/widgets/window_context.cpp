#include "windows/widgets/window_context.h"

WindowContext::WindowContext(AppOptions options) : m_options(std::move(options))
{
    Platform p;
    p.events = &m_events;
    p.messages = m_options.messages ? m_options.messages : &m_qtMessages;
    p.shell = m_options.shell ? m_options.shell : &m_qtShell;
    p.clock = m_options.clock;
    m_dialogs = m_options.dialogs ? m_options.dialogs : &m_qtDialogs;
    m_ws = std::make_unique<Workspace>(p);
}

WindowContext::~WindowContext() = default;

WindowContext::LongCommand::LongCommand(WindowContext& app) : m_app(app), m_owner(!app.m_busy)
{
    if (m_owner)
        m_app.m_busy = true;
    else
        Beep(m_app.platform());
}

WindowContext::LongCommand::~LongCommand()
{
    if (m_owner) m_app.m_busy = false;
}
