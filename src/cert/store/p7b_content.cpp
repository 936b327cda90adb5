/*
 * Collects the certificates of a PKCS #7 message and can sort them so that a leaf precedes its
 * issuers. ReadP7b fills the list in the order of the message, and OrderByIssuer is a separate
 * step on that list.
 */
#include "cert/store/p7b_content.h"

#include "cert/cms/pkcs7_content.h"

namespace tamble {
namespace {

size_t FindIssuedBy(const Vector<const X509Certificate*>& candidates, const X509Certificate& issuer) {
  for (size_t i = 0; i < candidates.Count(); ++i) {
    if (candidates[i]->tbs.issuer.Equals(issuer.tbs.subject)) return i;
  }
  return kNotFound;
}

}  // namespace

// A depth-first walk from issuer to issued. Each certificate joins the path once, so a cycle of names ends too.
Status P7bContent::OrderByIssuer() {
  Vector<const X509Certificate*> unvisited;
  Vector<const X509Certificate*> path;
  X509CertificateList ordered;
  for (const X509Certificate& certificate : certificates) TRY(unvisited.Append(&certificate));
  while (ordered.Count() < certificates.Count()) {
    // An empty path means that all certificates not yet in ordered are unvisited, so index 0
    // exists. For root, CA, leaf the path grows to all three and is then emptied from its end,
    // which gives leaf, CA, root.
    const size_t next = path.IsEmpty() ? 0 : FindIssuedBy(unvisited, **path.Last());
    if (next != kNotFound) {
      TRY(path.Append(unvisited[next]));
      unvisited.RemoveAt(next);
    } else {
      TRY(ordered.AppendCopy(**path.Last()));
      path.Truncate(path.Count() - 1);
    }
  }
  // The pointers in unvisited and path lead into certificates, so the list is replaced last.
  certificates = std::move(ordered);
  return kOk;
}

Status ReadP7b(ByteView bytes, P7bContent& p7b) {
  Pkcs7Content message;
  TRY(message.Parse(bytes));
  if (!message.signedData) return kDerBadContent;
  p7b.certificates.Clear();
  for (const CmsCertificateChoice& choice : message.signedData->certificates) {
    if (choice.Certificate() != nullptr) TRY(p7b.certificates.AppendCopy(*choice.Certificate()));
  }
  return p7b.certificates.IsEmpty() ? kDerBadContent : kOk;
}

}  // namespace tamble
