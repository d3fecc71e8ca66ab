"""Protect a message with 10 parity bytes per chunk, damage it, and get it back."""
from ruxdi import ReedSolomonError, RSCodec

rs = RSCodec(10)  # up to 5 errors, or 10 erasures, in every chunk of 255 bytes
message = "A message long enough to need two chunks. " * 7
encoded = rs.encode(message)  # a str is coded as its UTF-8 bytes
print(f"{len(message.encode())} message bytes -> {len(encoded)} encoded bytes, "
      f"{len(rs.check(encoded))} chunks")

damaged = bytearray(encoded)
for position in (0, 17, 100, 254, 256, 300):
    damaged[position] ^= 0xFF
print("chunks intact before decoding:", rs.check(damaged))

decoded, decoded_with_ecc, errata = rs.decode(damaged)
assert decoded.decode("utf-8") == message and decoded_with_ecc == encoded
print("corrected bytes at", errata)

try:
    rs.decode(bytearray(len(encoded) - 20) + encoded[-20:])  # far too much damage
except ReedSolomonError as e:
    print("beyond repair:", e.status, "-", e)
