#pragma once

#include <memory>

#include <QTemporaryDir>

#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/testarchive.h"

namespace testing_support {

// A session as an entry point builds it: a host folder with its user
// database (user 1 "Operatore", company "Ditta di prova"), the user's
// archive parameter and the archive connected. Messages are scripted.
class TestSession {
public:
    explicit TestSession(int profile = 0);

    TTabXForm& session() { return *session_; }
    ScriptedMessageService& messages() { return messages_; }
    TestArchive& archive() { return archive_; }
    QString hostFolder() const { return base_.path(); }

private:
    QTemporaryDir base_;
    ScriptedMessageService messages_;
    TestArchive archive_;
    std::unique_ptr<TTabXForm> session_;
};

// Copies a ready user database (user 1, company "Ditta di prova") into
// folder/user/user.fdb.
void installTestUserDatabase(const QString& hostFolder, int profile = 0);

} // namespace testing_support
