/*
 * Routes chooser requests to one replaceable service: chooseFile asks whatever current() yields,
 * which is the installed object or, with none installed, a built-in one that opens the real
 * dialogs. The scripted chooser installs itself for its lifetime and answers from a queue.
 */
#include "core/windows/FileChooser.h"
#include "core/windows/CommonDialog.h"
#include "core/bank/MdlSYS.h"

namespace quor {

namespace {

class DialogChooser : public FileChooser {
public:
    QString choose(const FileRequest& r) override { return ShowFileRequest(r); }
};

FileChooser*& installed()
{
    static FileChooser* service = nullptr;
    return service;
}

} // namespace

FileChooser& FileChooser::current()
{
    static DialogChooser dialogs;
    return installed() ? *installed() : dialogs;
}

FileChooser* FileChooser::install(FileChooser* service)
{
    FileChooser* previous = installed();
    // The pointer is not owned: the caller keeps the service alive until another one replaces it.
    installed() = service;
    return previous;
}

QString chooseFile(const FileRequest& request)
{
    const QString chosen = FileChooser::current().choose(request);
    // A name typed without its extension would be saved where the open dialogs do not list it.
    return request.kind == FileRequest::Save ? WithFilterExtension(chosen, request.filter) : chosen;
}

ScriptedFileChooser::ScriptedFileChooser(std::initializer_list<QString> answers) : m_answers(answers)
{
    m_previous = install(this);
}

// Puts back the chooser found at construction, so nested scripted choosers must end in reverse
// order of creation.
ScriptedFileChooser::~ScriptedFileChooser() { install(m_previous); }

ScriptedFileChooser& ScriptedFileChooser::answer(const QString& path)
{
    m_answers.push_back(path);
    return *this;
}

QString ScriptedFileChooser::choose(const FileRequest& request)
{
    m_requests.append(request);
    if (m_answers.empty()) {
        ++m_unexpected;
        return QString();
    }
    QString a = m_answers.front();
    m_answers.pop_front();
    return a;
}

} // namespace quor
