"""Known-bad bytes (erasures) cost one parity byte each, unknown errors two."""
from ruxdi import RSCodec

rs = RSCodec(8, nsize=64, decoder="euclid")  # shortened RS(64, 56)
data = bytes(range(100))
encoded = rs.encode(data)

damaged = bytearray(encoded)
erased = [2, 3, 4, 70, 71]  # e.g. bytes a reader flagged as unreadable
errors = [40, 90]           # damage nobody noticed
for p in erased + errors:
    damaged[p] ^= 0x55

decoded, _, errata = rs.decode(damaged, erase_pos=erased)
assert decoded == data and errata == sorted(erased + errors)
print("errata (erasures and the errors found):", errata)
print("errors found:", sorted(set(errata) - set(erased)))

# only_erasures: refuse to correct anything but the listed bytes.
decoded, _, _ = rs.decode(damaged, erase_pos=erased + errors, only_erasures=True)
assert decoded == data
