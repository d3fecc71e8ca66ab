"""Ten data shards, four parity shards: lose any four, rebuild them in place."""
import os
from concurrent.futures import ThreadPoolExecutor

from ruxdi import ShardCodec

codec = ShardCodec(14, 10)           # RS(14, 10): byte j of every shard is one codeword
shard_size = 64 * 1024
data = [os.urandom(shard_size) for _ in range(10)]
parity = codec.encode(data)          # four bytearrays
shards = [bytearray(s) for s in data] + parity
print("clean stripe:", codec.check(shards).ok)

lost = [1, 4, 9, 12]
for i in lost:
    shards[i][:] = bytes(shard_size)  # lost (any content; only these are written)
result = codec.rebuild(shards, lost)
assert result.ok and [bytes(s) for s in shards[:10]] == data
print("rebuilt shards", lost)

shards[7][1234] ^= 1                 # silent damage: check finds the column
print("damaged columns:", codec.check(shards).bad_columns)
shards[7][1234] ^= 1

# The codec is shared by threads, which run in parallel (the GIL is released).
stripes = [[os.urandom(shard_size) for _ in range(10)] for _ in range(8)]
with ThreadPoolExecutor(4) as pool:
    parities = list(pool.map(codec.encode, stripes))
assert all(codec.check(s + p).ok for s, p in zip(stripes, parities))
print("encoded", len(stripes), "stripes on 4 threads")
