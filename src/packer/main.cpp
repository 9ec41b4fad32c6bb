#include <cstdio>

#include "embedded_stub.h"

int main() {
  std::printf("quillspan: stub of %zu bytes\n", quillspan::EmbeddedStub().size());
  return 0;
}
