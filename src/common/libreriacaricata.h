#pragma once

#include <dlfcn.h>

#include <optional>

#include <QFile>
#include <QString>

// A shared library loaded for one call and freed when it goes.
class LibreriaCaricata {
public:
    explicit LibreriaCaricata(const QString& percorso)
        : handle_(percorso.isEmpty() ? nullptr : dlopen(QFile::encodeName(percorso).constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LibreriaCaricata()
    {
        if (handle_)
            dlclose(handle_);
    }
    LibreriaCaricata(const LibreriaCaricata&) = delete;
    LibreriaCaricata& operator=(const LibreriaCaricata&) = delete;

    bool caricata() const { return handle_ != nullptr; }
    // Frees the library now; the loader's reason when it cannot.
    std::optional<QString> libera()
    {
        void* handle = handle_;
        handle_ = nullptr;
        if (handle && dlclose(handle) != 0) {
            const char* motivo = dlerror();
            return QString::fromLocal8Bit(motivo ? motivo : "");
        }
        return std::nullopt;
    }
    void* simbolo(const char* nome) const { return handle_ ? dlsym(handle_, nome) : nullptr; }

private:
    void* handle_;
};
