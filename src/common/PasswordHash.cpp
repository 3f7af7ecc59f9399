/*
 * Hashes and checks operator passwords in libsodium's crypto_pwhash string form. InitSodium runs
 * sodium_init once per process. g_cheap, set only by testing::UseCheapHashes, chooses the minimum
 * cost limits over the interactive ones.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

bool g_cheap = false;

void InitSodium() {
    // The static makes sodium_init run once. A failure is remembered, so every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("口令散列库无法初始化。");
}

}  // namespace

QString HashPassword(const QString& password) {
    InitSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = g_cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = g_cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), ops, mem) != 0)
        throw std::runtime_error("计算口令散列时内存不足。");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool VerifyPasswordHash(const QString& stored, const QString& password) {
    InitSodium();
    // A stored text that is not an Argon2 string is never handed to the library and simply does
    // not match.
    if (!IsPasswordHash(stored)) return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

namespace testing {
void UseCheapHashes() { g_cheap = true; }
}  // namespace testing
