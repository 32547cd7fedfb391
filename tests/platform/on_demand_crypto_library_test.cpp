// The crypto library qpdf calls is loaded the first time a document needs it, and its ciphers,
// digests and random numbers then work as if it were linked.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <functional>
#include <iostream>

#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace qm {
namespace {

// The test looks for part of the text between the parentheses in the written file, and compares
// the whole string once the page has been read back.
constexpr const char* kContent = "BT /F1 12 Tf 10 10 Td (the page's own words) Tj ET";

// Builds a one-page PDF in memory, lets the callback put its encryption settings on the writer,
// and returns the bytes written. The callback has to run before write(), since the writer
// enciphers streams and strings as it puts them out.
std::string encrypted(const std::function<void(QPDFWriter&)>& encrypt) {
    QPDF in;
    const std::string pdf = test::buildPdf({test::TestPage{.content = kContent}});
    // qpdf reads from this buffer in place and fetches objects from it while writing, so the
    // string has to stay alive until write() is done.
    in.processMemoryFile("source", pdf.data(), pdf.size());
    QPDFWriter writer(in);
    // Without a memory target chosen before write(), there would be no buffer to fetch afterwards.
    writer.setOutputMemory();
    encrypt(writer);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // The size is passed along because enciphered bytes can hold zeros, at which a plain C string
    // would end.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// Opens the bytes as the application does and returns the first page's content after decryption
// and decoding.
std::string pageContent(const std::string& bytes, const std::string& password) {
    auto opened = PdfDocument::open(test::memoryProvider(bytes), password);
    if (!opened.document) {
        // A text that matches no content turns a failed open into a readable mismatch instead of a
        // null dereference.
        return "(not opened)";
    }
    // The generalized level also undoes general filters such as Flate, so the result can be
    // compared with kContent whether or not the writer compressed the stream.
    const std::shared_ptr<Buffer> data =
        opened.document->page(1).getKey("/Contents").getStreamData(qpdf_dl_generalized);
    return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

TEST(OnDemandCryptoLibraryTest, DigestsAndEveryCipherWorkThroughIt) {
    // The digests' published test vectors.
    const auto hex = [](const unsigned char* bytes, std::size_t size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            constexpr const char* kDigits = "0123456789abcdef";
            // The high half of the byte comes first: 0x90 gives '9' and then '0'.
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
        return text;
    };
    const std::shared_ptr<QPDFCryptoImpl> crypto = QPDFCryptoProvider::getImpl();
    const std::string abc = "abc";
    const auto* abcBytes = reinterpret_cast<const unsigned char*>(abc.data());
    // The object holds the running digest between calls, so the order is fixed: init, update,
    // finalize, and only then read the result.
    crypto->MD5_init();
    crypto->MD5_update(abcBytes, abc.size());
    crypto->MD5_finalize();
    QPDFCryptoImpl::MD5_Digest md5{};
    crypto->MD5_digest(md5);
    // MD5_Digest is an array type, so sizeof gives its 16 bytes, which make 32 hex digits.
    EXPECT_EQ(hex(md5, sizeof md5), "900150983cd24fb0d6963f7d28e17f72");
    crypto->SHA2_init(256);
    crypto->SHA2_update(abcBytes, abc.size());
    crypto->SHA2_finalize();
    // The string carries the 32 raw bytes of the digest, not text, and therefore goes through
    // hex() as well.
    const std::string sha = crypto->SHA2_digest();
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(sha.data()), sha.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // A cipher to try: the settings are applied to a new writer, and the name marks which case
    // failed.
    struct Case {
        const char* name;
        std::function<void(QPDFWriter&)> encrypt;
    };
    const Case cases[] = {
        {"RC4 40-bit",
         [](QPDFWriter& w) {
             w.setR2EncryptionParametersInsecure("user", "owner", true, true, true, true);
         }},
        {"RC4 128-bit",
         [](QPDFWriter& w) {
             w.setR3EncryptionParametersInsecure("user", "owner", true, true, true, true, true,
                                                 true, qpdf_r3p_full);
         }},
        {"AES-128",
         [](QPDFWriter& w) {
             // The last flag selects AES. With false there, this revision would use RC4 and repeat
             // the case above.
             w.setR4EncryptionParametersInsecure("user", "owner", true, true, true, true, true,
                                                 true, qpdf_r3p_full, true, true);
         }},
        {"AES-256",
         [](QPDFWriter& w) {
             w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encrypted(c.encrypt);
        // The words are stored enciphered.
        EXPECT_EQ(bytes.find("page's own words"), std::string::npos);
        // Either password alone has to open the file, since the file key can be recovered from
        // both.
        EXPECT_EQ(pageContent(bytes, "user"), kContent);
        EXPECT_EQ(pageContent(bytes, "owner"), kContent);
        // A wrong password must be told apart from a damaged file, so the exact error is checked
        // and not just the missing document.
        EXPECT_EQ(PdfDocument::open(test::memoryProvider(bytes), "wrong").error,
                  PdfDocument::OpenError::PasswordLocked);
    }
    // AES-256 salts its keys with random bytes: two writes of one document differ.
    const auto aes256 = [](QPDFWriter& w) {
        w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                    true);
    };
    EXPECT_NE(encrypted(aes256), encrypted(aes256));
}

#ifdef QM_CRYPTO_LIBRARY_SONAME
// Asks the loader whether the library is already in the process. RTLD_NOLOAD keeps the question
// from changing the answer, as dlopen then returns a handle only for a library that is resident.
bool libraryLoaded() {
    void* const handle = dlopen(QM_CRYPTO_LIBRARY_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Giving it back keeps the probe
    // from holding the library in memory.
    dlclose(handle);
    return true;
}

// Run in a process of its own, where nothing has loaded the library yet.
TEST(OnDemandCryptoLibraryTest, IsLoadedOnlyOnceADocumentIsEncrypted) {
    // In this style the child process starts the test program afresh and runs just this test, so a
    // library loaded by an earlier test does not count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through stderr, as the parent sees only its output and exit code. Bools
    // print as 0 or 1, so "001" means not loaded at the start, not loaded after the plain file,
    // and loaded after the encrypted one. "11" means both files gave back their content.
    EXPECT_EXIT(
        {
            const bool atStart = libraryLoaded();
            // Written by hand: qpdf's writer takes digests even of a file it does not encrypt.
            const std::string content = kContent;
            const std::string plain = test::writeRawPdf(
                {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                 {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                 {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>"},
                 {4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                         "\nendstream"}},
                "/Root 1 0 R");
            const bool plainRead = pageContent(plain, {}) == kContent;
            const bool afterPlain = libraryLoaded();
            const std::string locked = encrypted([](QPDFWriter& w) {
                // The user password is empty so that pageContent() can open the file without one.
                w.setR4EncryptionParametersInsecure("", "owner", true, true, true, true, true, true,
                                                    qpdf_r3p_full, true, true);
            });
            const bool lockedRead = pageContent(locked, {}) == kContent;
            std::cerr << "loaded: " << atStart << afterPlain << libraryLoaded()
                      << " read: " << plainRead << lockedRead;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "loaded: 001 read: 11");
}
#endif

}  // namespace
}  // namespace qm
