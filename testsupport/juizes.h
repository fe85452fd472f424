#pragma once
// An outside judge (xmllint, xmlsec1, zbarimg, pdftotext, node, the tax-authority simulator, a
// private MariaDB...) that is missing. Run by hand, such a test skips itself and says why; run by
// the test command, which installs every judge first (QUOREL_JUIZES_OBRIGATORIOS=1), a missing one
// is a failure, never a silent skip that leaves a behaviour unchecked.
//
//     if (!disponivel) QUOREL_JUIZ_AUSENTE() << "xmllint ausente";
#include <QtGlobal>
#include <gtest/gtest.h>

// Its own namespace: test files with a `teste` namespace of their own include this header too.
namespace quorel::juizes {

inline bool obrigatorios() { return qEnvironmentVariableIntValue("QUOREL_JUIZES_OBRIGATORIOS") != 0; }

} // namespace quorel::juizes

#define QUOREL_JUIZ_AUSENTE()                                                                             \
    return ::testing::internal::AssertHelper(::quorel::juizes::obrigatorios()                             \
                                                 ? ::testing::TestPartResult::kFatalFailure               \
                                                 : ::testing::TestPartResult::kSkip,                      \
                                             __FILE__, __LINE__,                                          \
                                             ::quorel::juizes::obrigatorios()                             \
                                                 ? "juiz externo ausente (o comando de testes o instala)" \
                                                 : "juiz externo ausente")                                \
        = ::testing::Message()
