// Version of the corporation-tax module, as it reports itself to the host.
namespace ctax {
extern const char* const kModuleVersion;
const char* const kModuleVersion = "1.0.0";
}  // namespace ctax
