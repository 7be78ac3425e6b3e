#pragma once

#include <QString>
#include <QStringList>

// The module's library, loaded by absolute path and called by name.
class VartemLibrary {
public:
    // ModalCode takes a code and gives one back; ModalSearch only gives one
    // back (its buffer is output only).
    enum class Kind { Modeless, ModalCode, ModalSearch, FieldLookup };

    struct Function {
        const char* name;
        const char* title;
        Kind kind;
    };

    static const std::vector<Function>& functions();
    // by export name, or by the launcher's caption (any case)
    static const Function* find(const QString& name);

    // Looks for libvartem.so beside the host, then in ../lib.
    explicit VartemLibrary(const QString& hostFolder);
    ~VartemLibrary();
    VartemLibrary(const VartemLibrary&) = delete;
    VartemLibrary& operator=(const VartemLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    const QString& path() const { return path_; }
    const QString& error() const { return error_; }
    bool exports(const QString& name) const;

    int callModeless(const QString& name, int user, int idFinestra) const;
    // The code chosen in the window; empty when none.
    QString callModalCode(const QString& name, int user, const QString& code) const;
    QString callFieldLookup(const QString& name, int user, const QString& code, const QString& column) const;

private:
    void* symbol(const QString& name) const;

    void* handle_ = nullptr;
    QString path_;
    QString error_;
};
