// Message boxes recorded instead of shown, with scripted answers, and small
// files written for a test: shared by the window tests of printing, help and
// the drop window.
#pragma once

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"

#include <QFile>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::test {

struct RecordedBox {
    std::u16string title, instruction, content;
    bool verifyShown = false;
    std::u16string footer;
    std::u16string expanded; // the text shown under "More..."
};

struct BoxRecorder {
    std::vector<RecordedBox> boxes;
    std::deque<int> answers; // scripted answers, else OK
    bool tickVerify = false; // the check box comes back ticked

    static BoxRecorder &instance()
    {
        static BoxRecorder recorder;
        return recorder;
    }
    void install()
    {
        boxes.clear();
        answers.clear();
        tickVerify = false;
        vandrel::setMessageBoxHandler(&record);
    }
    static int record(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
                      QVTDInfo *info)
    {
        // The welcome dialog comes by itself soon after start (its option is
        // on in a fresh store): it is closed without being listed or taking a
        // scripted answer, so a test sees only the boxes it causes.
        if (title && std::u16string_view(title) == u"Vandrel: Welcome!")
            return vandrel::taskbox::Cancel;
        BoxRecorder &r = instance();
        RecordedBox box{title ? title : u"", instruction ? instruction : u"", content ? content : u"", false, {}, {}};
        if (info) {
            box.verifyShown = info->verifyText && info->verifyText->length > 0;
            if (info->footer)
                box.footer = std::u16string(info->footer->view());
            if (info->expandedText)
                box.expanded = std::u16string(info->expandedText->view());
            info->result = r.tickVerify ? 1 : 0;
        }
        r.boxes.push_back(box);
        if (r.answers.empty())
            return vandrel::taskbox::Ok;
        const int answer = r.answers.front();
        r.answers.pop_front();
        return answer;
    }
};

inline QString writeTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace vandrel::test
