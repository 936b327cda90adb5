#pragma once

#include "auth/kerberos/enc_type.h"
#include "auth/kerberos/kerberos_log.h"
#include "framework/component.h"
#include "framework/vector.h"

namespace tamble {

struct CachedCredential {
  // The components joined by '/', then '@' and the realm.
  ByteBuffer client;
  ByteBuffer server;
  EncType keyType = EncType::kNone;
  SecureByteBuffer key;
  /// The whole Ticket element.
  ByteBuffer ticket;
};

/// Reads the tickets that another program has obtained: a file of version 0x0504, or "DIR:" and a folder of them.
class CredentialCache {
 public:
  CredentialCache(std::string_view user, std::string_view realm, KerberosLog& log, Component& errors)
      : user(user), realm(realm), log(log), errors(errors) {}

  /// Succeeds without any credential when no file of a folder has one of the user's.
  Status Load(std::string_view name);
  /// Replaces the credentials by the usable ones of a file's contents.
  Status Parse(ByteView file);

  /// It prefers the user's, then a ticket-granting ticket, then the first. Null when there is none.
  const CachedCredential* FindCachedCredential() const;

 private:
  Status LoadDirectory(std::string_view directory);
  Status LoadPrimary(std::string_view directory);
  Status LoadUsersFile(std::string_view directory);
  Status LoadFile(std::string_view path);
  Status ParseFile(std::string_view path);
  bool IsUsers(const CachedCredential& credential) const;

  const std::string_view user;
  const std::string_view realm;
  KerberosLog& log;
  Component& errors;
  Vector<CachedCredential> credentials;
};

}  // namespace tamble
