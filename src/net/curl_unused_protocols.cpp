// Linked into the statically linked Linux program only. Debian's libcurl
// archive is built with LDAP, RTMP and GSS-API (Negotiate) support, and
// libgit2's with GSS-API too. Those three come only as shared libraries, which
// pull in about twenty more (Kerberos, SASL, GnuTLS and its helpers); loading
// and initialising them cost about half of the program's start-up. The program
// speaks HTTP and HTTPS only: every transfer sets CURLOPT_PROTOCOLS_STR to
// "http,https", follows no redirects and asks for no Negotiate authentication,
// so libcurl never calls into those libraries. These definitions stand in for
// them and, should that ever change, answer "not available" in each library's
// own terms instead of crashing.
#include <cstdint>

namespace {
constexpr int kLdapNotSupported = -12;               // LDAP_NOT_SUPPORTED
constexpr std::uint32_t kGssUnavailable = 16u << 16;  // GSS_S_UNAVAILABLE
constexpr int kLdapResultsDone = -1;                  // ldap_msgtype of no message

std::uint32_t gssUnavailable(std::uint32_t* minor) {
  if (minor != nullptr) *minor = 0;
  return kGssUnavailable;
}
}  // namespace

extern "C" {

// librtmp: no session can be set up.
void* RTMP_Alloc() { return nullptr; }
void RTMP_Free(void*) {}
void RTMP_Init(void*) {}
void RTMP_Close(void*) {}
int RTMP_SetupURL(void*, char*) { return 0; }
void RTMP_SetBufferMS(void*, int) {}
int RTMP_Connect1(void*, void*) { return 0; }
int RTMP_ConnectStream(void*, int) { return 0; }
int RTMP_Read(void*, char*, int) { return -1; }
int RTMP_Write(void*, const char*, int) { return -1; }

// liblber
void ber_bvfree(void*) {}
void ber_free(void*, int) {}
void ber_memfree(void*) {}
int ber_sockbuf_add_io(void*, void*, int, void*) { return -1; }

// libldap: every operation reports LDAP_NOT_SUPPORTED.
int ldap_init_fd(int, int, const char*, void** ld) {
  if (ld != nullptr) *ld = nullptr;
  return kLdapNotSupported;
}
int ldap_url_parse(const char*, void** desc) {
  if (desc != nullptr) *desc = nullptr;
  return kLdapNotSupported;
}
void ldap_free_urldesc(void*) {}
const char* ldap_err2string(int) { return "LDAP is not available in this program"; }
int ldap_pvt_url_scheme2proto(const char*) { return -1; }
int ldap_get_option(void*, int, void*) { return kLdapNotSupported; }
int ldap_set_option(void*, int, const void*) { return kLdapNotSupported; }
int ldap_sasl_bind(void*, const char*, const char*, void*, void*, void*, int*) {
  return kLdapNotSupported;
}
int ldap_start_tls(void*, void*, void*, int*) { return kLdapNotSupported; }
int ldap_search_ext(void*, const char*, int, const char*, char**, int, void*, void*, void*, int,
                    int*) {
  return kLdapNotSupported;
}
int ldap_result(void*, int, int, void*, void** result) {
  if (result != nullptr) *result = nullptr;
  return -1;
}
int ldap_msgtype(void*) { return kLdapResultsDone; }
int ldap_msgfree(void*) { return 0; }
int ldap_parse_result(void*, void*, int* code, char**, char**, char***, void***, int) {
  if (code != nullptr) *code = kLdapNotSupported;
  return kLdapNotSupported;
}
int ldap_parse_sasl_bind_result(void*, void*, void**, int) { return kLdapNotSupported; }
int ldap_get_dn_ber(void*, void*, void**, void*) { return kLdapNotSupported; }
int ldap_get_attribute_ber(void*, void*, void*, void*, void**) { return kLdapNotSupported; }
int ldap_abandon_ext(void*, int, void*, void*) { return kLdapNotSupported; }
int ldap_unbind_ext(void*, void*, void*) { return 0; }
void ldap_memfree(void*) {}

// GSS-API: no mechanism is available; releasing nothing succeeds. libgit2
// asks for it only when an HTTP git server offers Negotiate; the program
// clones over SSH.
void* GSS_C_NT_HOSTBASED_SERVICE = nullptr;
std::uint32_t gss_indicate_mechs(std::uint32_t* minor, void** mechs) {
  if (mechs != nullptr) *mechs = nullptr;
  return gssUnavailable(minor);
}
std::uint32_t gss_import_name(std::uint32_t* minor, void*, void*, void** name) {
  if (name != nullptr) *name = nullptr;
  return gssUnavailable(minor);
}
std::uint32_t gss_display_name(std::uint32_t* minor, void*, void*, void**) {
  return gssUnavailable(minor);
}
std::uint32_t gss_display_status(std::uint32_t* minor, std::uint32_t, int, void*,
                                 std::uint32_t* context, void*) {
  if (context != nullptr) *context = 0;
  return gssUnavailable(minor);
}
std::uint32_t gss_init_sec_context(std::uint32_t* minor, void*, void**, void*, void*, std::uint32_t,
                                   std::uint32_t, void*, void*, void**, void*, std::uint32_t*,
                                   std::uint32_t*) {
  return gssUnavailable(minor);
}
std::uint32_t gss_inquire_context(std::uint32_t* minor, void*, void**, void**, std::uint32_t*,
                                  void**, std::uint32_t*, int*, int*) {
  return gssUnavailable(minor);
}
std::uint32_t gss_wrap(std::uint32_t* minor, void*, int, std::uint32_t, void*, int*, void*) {
  return gssUnavailable(minor);
}
std::uint32_t gss_unwrap(std::uint32_t* minor, void*, void*, void*, int*, std::uint32_t*) {
  return gssUnavailable(minor);
}
std::uint32_t gss_delete_sec_context(std::uint32_t* minor, void**, void*) {
  if (minor != nullptr) *minor = 0;
  return 0;
}
std::uint32_t gss_release_buffer(std::uint32_t* minor, void*) {
  if (minor != nullptr) *minor = 0;
  return 0;
}
std::uint32_t gss_release_name(std::uint32_t* minor, void**) {
  if (minor != nullptr) *minor = 0;
  return 0;
}
std::uint32_t gss_release_oid_set(std::uint32_t* minor, void**) {
  if (minor != nullptr) *minor = 0;
  return 0;
}

}  // extern "C"
