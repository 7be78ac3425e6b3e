/*
 * Opens, creates and closes one attachment to a Firebird database. The three public ways in meet
 * in attach(), which first drops the attachment already held, packs credentials and options into a
 * parameter block and hands that to the provider. A null attachment_ means not connected, and
 * other classes reach the engine through attachment(). Engine errors met while attaching or
 * detaching leave as DbError.
 */
#include "db/database.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include "db/dberror.h"
#include "db/firebirdclient.h"
#include "db/statusguard.h"

namespace db {

QString defaultUser()
{
    const QString fromEnv = qEnvironmentVariable("ISC_USER");
    return fromEnv.isEmpty() ? QStringLiteral("SYSDBA") : fromEnv;
}

QString defaultPassword()
{
    const QString fromEnv = qEnvironmentVariable("ISC_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("masterkey") : fromEnv;
}

namespace {

// The caller owns the returned block and must dispose it. An empty user or password in params
// falls back to the defaults above.
Firebird::IXpbBuilder* buildDpb(StatusGuard& status, const ConnectionParams& params, int pageSize, int validationSwitches)
{
    auto& client = FirebirdClient::instance();
    Firebird::IXpbBuilder* dpb = client.util()->getXpbBuilder(&status.wrapper(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    const QByteArray user = (params.user.isEmpty() ? defaultUser() : params.user).toUtf8();
    const QByteArray password = (params.password.isEmpty() ? defaultPassword() : params.password).toUtf8();
    const QByteArray charset = params.charset.toUtf8();
    dpb->insertString(&status.wrapper(), isc_dpb_user_name, user.constData());
    dpb->insertString(&status.wrapper(), isc_dpb_password, password.constData());
    dpb->insertString(&status.wrapper(), isc_dpb_lc_ctype, charset.constData());
    // These options shape a new file, so a plain attach leaves them out. Forced writes are
    // mentioned only to turn them off.
    if (pageSize > 0) {
        dpb->insertInt(&status.wrapper(), isc_dpb_page_size, pageSize);
        dpb->insertInt(&status.wrapper(), isc_dpb_sql_dialect, 3);
        dpb->insertString(&status.wrapper(), isc_dpb_set_db_charset, charset.constData());
        if (!params.forcedWrites)
            dpb->insertInt(&status.wrapper(), isc_dpb_force_write, 0);
    }
    if (validationSwitches > 0)
        dpb->insertInt(&status.wrapper(), isc_dpb_verify, validationSwitches);
    return dpb;
}

} // namespace

// An exception leaving a destructor would end the program, so a failed detach stops here.
Database::~Database()
{
    try {
        disconnect();
    } catch (const DbError&) {
        // the attachment is gone either way
    }
}

void Database::connect(const ConnectionParams& params)
{
    attach(params, 0);
}

void Database::create(const ConnectionParams& params, int pageSize)
{
    attach(params, pageSize);
}

void Database::connectValidating(const ConnectionParams& params, int switches)
{
    attach(params, 0, switches);
}

void Database::attach(const ConnectionParams& params, int pageSizeOfNewDatabase, int validationSwitches)
{
    // If this throws, nothing new is attached. If the attach below fails, the object stays
    // unconnected, even when it was connected before.
    disconnect();
    StatusGuard status;
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        dpb = buildDpb(status, params, pageSizeOfNewDatabase, validationSwitches);
        const QByteArray name = params.name.toUtf8();
        Firebird::IProvider* provider = FirebirdClient::instance().provider();
        // The buffer belongs to the block, so the block is disposed after the provider has read
        // it.
        const unsigned length = dpb->getBufferLength(&status.wrapper());
        const unsigned char* buffer = dpb->getBuffer(&status.wrapper());
        attachment_ = pageSizeOfNewDatabase > 0
            ? provider->createDatabase(&status.wrapper(), name.constData(), length, buffer)
            : provider->attachDatabase(&status.wrapper(), name.constData(), length, buffer);
        dpb->dispose();
        // Stored only on success and kept by disconnect(), so databaseName() still answers
        // afterwards.
        params_ = params;
    } catch (const Firebird::FbException& e) {
        // Still null when building the block was what failed.
        if (dpb)
            dpb->dispose();
        throw DbError::fromStatus(e.getStatus());
    }
}

void Database::disconnect()
{
    if (!attachment_)
        return;
    Firebird::IAttachment* attachment = attachment_;
    // Cleared before the engine call, so that a failing detach leaves the object unconnected and
    // the destructor does not try again.
    attachment_ = nullptr;
    StatusGuard status;
    try {
        // A successful detach also gives up the interface; release() is needed only on failure.
        attachment->detach(&status.wrapper());
    } catch (const Firebird::FbException& e) {
        // Pending work is rolled back by the server; the handle must go.
        attachment->release();
        throw DbError::fromStatus(e.getStatus());
    }
}

Firebird::IAttachment* Database::attachment() const
{
    // Throws instead of returning null, so callers use the result without a test.
    if (!attachment_)
        throw DbError(QStringLiteral("Database non connesso"));
    return attachment_;
}

} // namespace db
